#include "quarn/secure/xxtea.h"

#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/digest/sha.h"
#include "quarn/handup.h"
#include "quarn/text/bytes.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

using std::size_t;
using std::uint32_t;

constexpr uint32_t kDelta = 0x9E3779B9;

constexpr std::string_view kMagic = "PEAI";
constexpr uint32_t kVersion = 1;
constexpr size_t kVersionAt = 4, kBlockSizeAt = 8, kBlockAt = 12;
constexpr size_t kLengthSize = 4, kCheckSize = 4, kBlockUnit = 8;

uint32_t roundsFor(std::span<uint32_t> words) { return static_cast<uint32_t>(6 + 52 / words.size()); }

/// What a round adds to the word `at`, from its two neighbours in the ring of words.
uint32_t mix(std::span<const uint32_t> words, size_t at, uint32_t sum, const uint32_t* key) {
    const uint32_t before = at > 0 ? words[at - 1] : words.back();
    const uint32_t after = at + 1 < words.size() ? words[at + 1] : words.front();
    return ((before >> 5 ^ after << 2) + (after >> 3 ^ before << 4)) ^
           ((sum ^ after) + (key[(at ^ sum >> 2) & 3] ^ before));
}

void encryptWords(std::span<uint32_t> words, const uint32_t* key) {
    for (uint32_t round = 1; round <= roundsFor(words); ++round) {
        for (size_t at = 0; at < words.size(); ++at) words[at] += mix(words, at, round * kDelta, key);
    }
}

void decryptWords(std::span<uint32_t> words, const uint32_t* key) {
    for (uint32_t round = roundsFor(words); round >= 1; --round) {
        for (size_t at = words.size(); at-- > 0;) words[at] -= mix(words, at, round * kDelta, key);
    }
}

/// `xxtea` over bytes, which are little-endian words to it.
int cipherBlock(std::span<char> block, const uint32_t* key, bool encrypt) {
    std::vector<uint32_t> words(block.size() / 4);
    for (size_t at = 0; at < words.size(); ++at) words[at] = loadLittleEndian<uint32_t>(&block[4 * at]);
    const int count = static_cast<int>(words.size());
    if (xxtea(words.data(), encrypt ? count : -count, key) < 0) return -1;
    for (size_t at = 0; at < words.size(); ++at) storeLittleEndian(words[at], &block[4 * at]);
    return 0;
}

/// The SHA-256 of `data` as big-endian words, XORed together until they fit into `folded`, which starts as zeros.
bool foldSha256(const std::string& data, std::span<uint32_t> folded) {
    std::string digest;
    if (shaDigest(256, data, digest) < 0) return false;
    for (size_t at = 0; at < digest.size() / 4; ++at) {
        folded[at % folded.size()] ^= loadBigEndian<uint32_t>(&digest[4 * at]);
    }
    return true;
}

int makeEnvelope(const std::string& data, const uint32_t* key, std::string& output) {
    const size_t used = kLengthSize + data.size();
    const size_t blockSize = (used + kBlockUnit - 1) / kBlockUnit * kBlockUnit;
    if (blockSize > UINT32_MAX) return -1;

    std::string envelope(kMagic);
    envelope.resize(kBlockAt + blockSize);
    storeBigEndian(kVersion, &envelope[kVersionAt]);
    storeBigEndian(static_cast<uint32_t>(blockSize), &envelope[kBlockSizeAt]);
    char* const block = &envelope[kBlockAt];
    storeBigEndian(static_cast<uint32_t>(data.size()), block);
    data.copy(block + kLengthSize, data.size());
    if (used < blockSize) randomBytes(block + used, static_cast<int>(blockSize - used));
    if (cipherBlock({block, blockSize}, key, true) < 0) return -1;

    char check[kCheckSize];
    if (envelopeCheck(envelope, check) < 0) return -2;
    output = std::move(envelope.append(check, kCheckSize));
    return 0;
}

int openEnvelope(const std::string& envelope, const uint32_t* key, std::string& output) {
    if (envelope.size() <= kBlockAt + kCheckSize) return -3;
    if (!envelope.starts_with(kMagic)) return -4;
    if (loadBigEndian<uint32_t>(&envelope[kVersionAt]) != kVersion) return -5;
    const size_t blockSize = loadBigEndian<uint32_t>(&envelope[kBlockSizeAt]);
    if (blockSize == 0 || blockSize % kBlockUnit != 0 || blockSize > envelope.size() - kBlockAt - kCheckSize) return -6;

    std::string checked = envelope.substr(0, kBlockAt + blockSize);
    char check[kCheckSize];
    if (envelopeCheck(checked, check) < 0) return -7;
    if (std::memcmp(check, &envelope[checked.size()], kCheckSize) != 0) return -8;

    char* const block = &checked[kBlockAt];
    if (cipherBlock({block, blockSize}, key, false) < 0) return -1;
    const auto length = loadBigEndian<uint32_t>(block);
    if (length > blockSize - kLengthSize) {
        print("%u,%u\n", length, blockSize);
        return -9;
    }
    output.assign(block + kLengthSize, length);
    return 0;
}

}  // namespace

int xxtea(uint32_t* words, int count, const uint32_t* key) {
    if (!words || !key || count == 0) return -1;
    if (count > 1) encryptWords({words, static_cast<size_t>(count)}, key);
    if (count < -1) decryptWords({words, -static_cast<size_t>(count)}, key);
    return 0;
}

int xxteaEnvelope(const std::string& input, const uint32_t* key, std::string& output, bool bEncrypt) {
    return bEncrypt ? makeEnvelope(input, key, output) : openEnvelope(input, key, output);
}

int xxteaEnvelopeWithPassphrase(const std::string& input, const std::string& passPhrase, std::string& output,
                                bool bEncrypt) {
    if (input.empty() || passPhrase.empty()) return -1;
    uint32_t key[4] = {};
    if (!foldSha256(passPhrase, key)) return -2;
    return detail::handUp(xxteaEnvelope(input, key, output, bEncrypt), 32);
}

int envelopeCheck(const std::string& data, void* check) {
    if (data.empty() || !check) return -1;
    uint32_t folded[1] = {};
    if (!foldSha256(data, folded)) return -2;
    storeBigEndian(folded[0], check);
    return 0;
}

}  // namespace quarn
