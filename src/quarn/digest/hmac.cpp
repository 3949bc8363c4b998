/*
 * Builds HMAC for the SHA digests and MD5 from one template that takes the hash as a callable. The
 * public functions refuse an empty message and choose hash and block size. The template hashes the
 * masked key block with the message, then hashes that result behind the key block under a second
 * mask.
 */
#include "quarn/digest/hmac.h"

#include "quarn/digest/md5.h"
#include "quarn/digest/sha.h"

namespace quarn {
namespace {

using detail::HmacBlock;

constexpr std::size_t kSmallBlock = 64;
constexpr std::size_t kLargeBlock = 128;

std::string masked(std::string key, char mask) {
    for (char& byte : key) byte ^= mask;
    return key;
}

template <class Hash>
int hmac(Hash hash, std::size_t blockSize, const std::string& message, const std::string& key, std::string& mac) {
    if (key.empty()) return -2;
    std::string block = key;
    // Only a key above the block size is hashed: with a 64-byte block, 64 bytes stay as they are
    // and 65 become a digest. `resize` then fills up with zero bytes.
    if (key.size() > blockSize && hash(key, block) < 0) return -3;
    block.resize(blockSize);

    std::string inner;
    // The key block in front keeps this input from being empty, which `shaDigest` would refuse.
    if (hash(masked(block, 0x36) + message, inner) < 0) return -4;
    return hash(masked(block, 0x5C) + inner, mac) < 0 ? -5 : 0;
}

}  // namespace

int detail::hmacShaOfAnyMessage(int nDigest, HmacBlock block, const std::string& message, const std::string& key,
                                std::string& mac) {
    const bool fixed = block == HmacBlock::Fixed;
    if (fixed && nDigest == 224 && key.size() > kSmallBlock) return -3;
    const auto hash = [nDigest](const std::string& data, std::string& digest) {
        return shaDigest(nDigest, data, digest);
    };
    return hmac(hash, fixed || nDigest <= 256 ? kSmallBlock : kLargeBlock, message, key, mac);
}

int hmacSha(int nDigest, const std::string& message, const std::string& key, std::string& mac) {
    return message.empty() ? -1 : detail::hmacShaOfAnyMessage(nDigest, HmacBlock::OfDigest, message, key, mac);
}

int hmacShaFixedBlock(int nDigest, const std::string& message, const std::string& key, std::string& mac) {
    return message.empty() ? -1 : detail::hmacShaOfAnyMessage(nDigest, HmacBlock::Fixed, message, key, mac);
}

int hmacMd5(const std::string& message, const std::string& key, std::string& mac) {
    return message.empty() ? -1 : hmac(md5Digest, kSmallBlock, message, key, mac);
}

}  // namespace quarn
