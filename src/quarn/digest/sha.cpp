/*
 * Selects a SHA digest by number and runs it over a whole message in one call. A constant table
 * maps each number to a digest size and an instance of one template, which drives the init, update
 * and final functions on a context of its own. Both entry points write output only after the
 * arguments and the number have passed.
 */
#include "quarn/digest/sha.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "quarn/digest/shacore.h"
#include "quarn/text/bytes.h"

namespace quarn {
namespace {

template <class Context, auto init, auto update, auto finish>
void hashWith(std::string_view data, void* digest) {
    Context context;
    init(&context);
    while (!data.empty()) {
        // The update functions take an `unsigned` length, so a longer message goes in pieces of at
        // most `UINT_MAX` bytes.
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(data.size(), UINT_MAX));
        update(&context, data.data(), piece);
        data.remove_prefix(piece);
    }
    finish(&context, digest);
}

struct Sha {
    int number;
    int size;
    void (*hash)(std::string_view data, void* digest);
};

// Sizes the buffer in `shaDigest`, so no table entry may exceed it.
constexpr int kLargestSize = 64;
constexpr Sha kShas[] = {
    {1, 20, hashWith<Sha1Context, sha1Init, sha1Update, sha1Final>},
    {160, 20, hashWith<Sha1Context, sha1Init, sha1Update, sha1Final>},
    {224, 28, hashWith<Sha224Context, sha224Init, sha224Update, sha224Final>},
    {256, 32, hashWith<Sha256Context, sha256Init, sha256Update, sha256Final>},
    {384, 48, hashWith<Sha384Context, sha384Init, sha384Update, sha384Final>},
    {512, 64, hashWith<Sha512Context, sha512Init, sha512Update, sha512Final>},
};

const Sha* findSha(int number) {
    const Sha* found = std::ranges::find(kShas, number, &Sha::number);
    return found != std::end(kShas) ? found : nullptr;
}

}  // namespace

int shaDigest(int nDigest, const std::string& data, std::string& digest) {
    if (data.empty()) return -1;
    const Sha* sha = findSha(nDigest);
    if (!sha) return -63;
    char bytes[kLargestSize];
    sha->hash(data, bytes);
    digest.assign(bytes, sha->size);
    return 0;
}

int shaDigestRaw(int nDigest, const void* data, int length, void* digest, int* pDigestLength) {
    if (!data || length <= 0 || !digest) return -1;
    const Sha* sha = findSha(nDigest);
    // The table does hold 224, so this form has to turn it away itself.
    if (!sha || nDigest == 224) return -63;
    sha->hash(viewOf(data, length), digest);
    if (pDigestLength) *pDigestLength = sha->size;
    return 0;
}

}  // namespace quarn
