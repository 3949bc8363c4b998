// Message authentication codes as raw bytes. Digest numbers are those of sha.h.
//
// All return 0, -1 an empty message, -2 an empty key, -3 a key that is longer than the block cannot be hashed,
// -4 the inner digest fails, -5 the outer one. An unknown number thus gives -3 with such a key, else -4.
#pragma once

#include <string>

namespace quarn {

/// HMAC as RFC 2104 has it.
int hmacSha(int nDigest, const std::string& message, const std::string& key, std::string& mac);
int hmacMd5(const std::string& message, const std::string& key, std::string& mac);

/// Panels derive their keys with a 64-byte block for every digest, so this is not RFC 2104 for SHA-384 and SHA-512.
/// With number 224 it takes no key that is longer than the block.
int hmacShaFixedBlock(int nDigest, const std::string& message, const std::string& key, std::string& mac);

namespace detail {

enum class HmacBlock { OfDigest, Fixed };

/// `hmacSha` or `hmacShaFixedBlock` for a message that may be empty.
int hmacShaOfAnyMessage(int nDigest, HmacBlock block, const std::string& message, const std::string& key,
                        std::string& mac);

}  // namespace detail
}  // namespace quarn
