/*
 * Computes MD5 digests of memory, strings and file ranges, as raw bytes or hex text. The paths
 * meet in `update`, which gathers bytes into 64-byte blocks, compresses each full one into the
 * state and then counts the bits. A context goes through `MD5Init`, the updates and `MD5Final`;
 * the one-call forms keep theirs on the stack. The hex forms let a raw form fill a local buffer
 * and convert that.
 */
#include "quarn/digest/md5.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string_view>

#include "quarn/digest/blocks.h"
#include "quarn/file/file.h"
#include "quarn/file/read.h"
#include "quarn/text/bytes.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

using std::uint32_t;

constexpr unsigned kBlockSize = sizeof MD5_CTX::buffer;
constexpr int kHashPieceSize = 4 << 20;

/// The first 32 bits of |sin 1| to |sin 64|, each from the two before it.
constexpr auto kSines = [] {
    // Relies on sin(n + 1) = 2 * cos 1 * sin n - sin(n - 1), starting from sin 0 = 0 and sin 1.
    // The first entry is 0.84147... * 2^32, cut to 0xD76AA478.
    constexpr long double kSinOne = 0.841470984807896506653L, kCosOne = 0.540302305868139717401L;
    std::array<uint32_t, 64> table{};
    long double previous = 0, sine = kSinOne;
    for (uint32_t& entry : table) {
        entry = static_cast<uint32_t>((sine < 0 ? -sine : sine) * 0x1p32L);
        const long double next = 2 * kCosOne * sine - previous;
        previous = sine;
        sine = next;
    }
    return table;
}();

/// Step n of a round takes the message word `firstWord + n * stride`, modulo 16.
struct Round {
    int firstWord, stride, shifts[4];
};
constexpr Round kRounds[] = {
    {0, 1, {7, 12, 17, 22}}, {1, 5, {5, 9, 14, 20}}, {5, 3, {4, 11, 16, 23}}, {0, 7, {6, 10, 15, 21}}};

constexpr uint32_t mix(int round, uint32_t b, uint32_t c, uint32_t d) {
    switch (round) {
        // Takes the bits of `c` where `b` is set and those of `d` elsewhere.
        case 0: return d ^ (b & (c ^ d));
        // The two terms never share a set bit, so adding them equals OR.
        case 1: return (b & d) + (c & ~d);
        case 2: return b ^ c ^ d;
        default: return c ^ (b | ~d);
    }
}

void compress(uint32_t (&state)[4], const unsigned char* block) {
    auto [a, b, c, d] = state;
#pragma GCC unroll 64
    for (int step = 0; step < 64; ++step) {
        const Round& round = kRounds[step / 16];
        // `step` runs on through all rounds, yet multiples of 16 vanish in the remainder: step 17
        // is step 1 of round 1 and takes word (1 + 17 * 5) % 16 = 6.
        const auto word = loadLittleEndian<uint32_t>(block + (round.firstWord + step * round.stride) % 16 * 4);
        const uint32_t sum = a + word + kSines[step] + mix(step / 16, b, c, d);
        // `sum` already includes the old `a`, and `b` is handed on to `c` before it changes.
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, round.shifts[step % 4]);
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// The low word is enough, because it wraps at 2^32 bits, which is a whole number of blocks.
unsigned waitingBytes(const MD5_CTX& context) { return context.count[0] / 8 % kBlockSize; }

void update(MD5_CTX& context, const void* data, std::size_t length) {
    // Must come before `countBits`, since the number of waiting bytes is read from the count.
    detail::absorb(context.buffer, waitingBytes(context), data, length,
                   [&](const unsigned char* block) { compress(context.state, block); });
    detail::countBits(context.count[1], context.count[0], std::uint64_t{length} * 8);
}

int hashInto(std::string_view data, void* digest) {
    if (!digest) return -1;
    MD5_CTX context;
    MD5Init(&context);
    update(context, data.data(), data.size());
    MD5Final(&context, digest);
    return 0;
}

/// Turns the digest that `rawForm` writes into text.
template <class RawForm>
int asHex(std::string& hex, RawForm rawForm) {
    unsigned char digest[kMd5Size];
    if (const int result = rawForm(digest); result < 0) return result;
    return bytes2hex(digest, kMd5Size, false, hex) < 0 ? -127 : 0;
}

}  // namespace

void MD5Init(MD5_CTX* context) { *context = {{0, 0}, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, {}}; }

void MD5Update(MD5_CTX* context, const void* data, unsigned int length) { update(*context, data, length); }

void MD5Final(MD5_CTX* context, void* digest) {
    constexpr unsigned char kPadding[kBlockSize] = {0x80};
    unsigned char bits[sizeof context->count];
    // Taken before the padding, which `update` adds to the count as well.
    MD5Encode(bits, context->count, sizeof bits);
    // Fills up to 8 bytes before the end of a block, with at least the 0x80 byte: 55 waiting bytes
    // get 1 byte, 56 get 64, and an empty buffer gets 56.
    update(*context, kPadding, kBlockSize - (waitingBytes(*context) + sizeof bits) % kBlockSize);
    update(*context, bits, sizeof bits);
    MD5Encode(digest, context->state, kMd5Size);
}

void MD5Decode(uint32_t* words, const void* bytes, unsigned int length) {
    for (std::size_t at = 0; at < length; at += 4) {
        *words++ = loadLittleEndian<uint32_t>(static_cast<const char*>(bytes) + at);
    }
}

void MD5Encode(void* bytes, const uint32_t* words, unsigned int length) {
    for (std::size_t at = 0; at < length; at += 4) storeLittleEndian(*words++, static_cast<char*>(bytes) + at);
}

int md5Digest(const std::string& data, std::string& digest) {
    char bytes[kMd5Size];
    hashInto(data, bytes);
    digest.assign(bytes, kMd5Size);
    return 0;
}

int md5Raw(const void* data, int length, void* digest) { return hashInto(viewOf(data, length), digest); }

int md5Raw(const std::string& data, void* digest) { return hashInto(data, digest); }

int md5Hex(const void* data, int length, std::string& hex) {
    return asHex(hex, [&](void* digest) { return md5Raw(data, length, digest); });
}

int md5Hex(const std::string& data, std::string& hex) {
    return asHex(hex, [&](void* digest) { return md5Raw(data, digest); });
}

int md5File(const std::string& path, long long llOffset, long long llLength, void* digest, long long* pllHashed) {
    if (llOffset < 0 || !digest) return -1;
    MD5_CTX context;
    MD5Init(&context);
    long long hashed = 0;
    int result = readFile64(path, llOffset, SEEK_SET, kHashPieceSize, [&](const char* data, int length) {
        // Cuts the piece to what is left of the limit: with 5 MiB asked for and 4 MiB hashed, at
        // most 1 MiB more is taken. The cast loses nothing, as the result is no larger than
        // `length`.
        if (llLength > 0) length = static_cast<int>(std::min<long long>(length, llLength - hashed));
        update(context, data, length);
        hashed += length;
        return length;
    });
    // To the reader a position behind the end is merely nothing to read; here it counts as one that cannot be reached.
    constexpr int kCannotPosition = -102;
    // The size matters only when nothing was hashed. An offset exactly at the end passes and gives
    // the digest of the empty message.
    if (result == 0 && hashed == 0 && getFileSize64(path) < llOffset) result = kCannotPosition;
    if (result < 0) {
        print("readFile64 error %d\n", result);
        return -2;
    }
    // Reached only on success, so a failed read leaves `digest` and `pllHashed` unwritten.
    MD5Final(&context, digest);
    if (pllHashed) *pllHashed = hashed;
    return 0;
}

int md5File(const std::string& path, long long llOffset, long long llLength, std::string& hex, long long* pllHashed) {
    return asHex(hex, [&](void* digest) { return md5File(path, llOffset, llLength, digest, pllHashed); });
}

// A length of -1 switches the limit off.
int md5File(const std::string& path, void* digest) { return md5File(path, 0, -1, digest, nullptr); }
int md5File(const std::string& path, std::string& hex) { return md5File(path, 0, -1, hex, nullptr); }

}  // namespace quarn
