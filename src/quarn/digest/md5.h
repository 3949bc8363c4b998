// MD5 (RFC 1321). A digest is 16 raw bytes; its text form is 32 lower-case hex digits.
#pragma once

#include <cstdint>
#include <string>

namespace quarn {

inline constexpr int kMd5Size = 16;

struct MD5_CTX {
    std::uint32_t count[2];  ///< The bits hashed so far, low word first.
    std::uint32_t state[4];
    unsigned char buffer[64];  ///< The unfinished block.
};

void MD5Init(MD5_CTX* context);
void MD5Update(MD5_CTX* context, const void* data, unsigned int length);
/// The padding counts as hashed: the context needs `MD5Init` before its next message.
void MD5Final(MD5_CTX* context, void* digest);

/// Copy `length` bytes, rounded up to whole little-endian words.
void MD5Decode(std::uint32_t* words, const void* bytes, unsigned int length);
void MD5Encode(void* bytes, const std::uint32_t* words, unsigned int length);

/// Returns 0.
int md5Digest(const std::string& data, std::string& digest);

/// Null data and a length below 1 are the empty message. Returns 0, or -1 for a null `digest`.
int md5Raw(const void* data, int length, void* digest);
int md5Raw(const std::string& data, void* digest);

/// The same as text. Returns 0, or -127 when the text cannot be made.
int md5Hex(const void* data, int length, std::string& hex);
int md5Hex(const std::string& data, std::string& hex);

/// Hashes at most `llLength` bytes (0 or less: all) of a file from `llOffset` on; `pllHashed`, which may be null,
/// receives their number. Returns 0, -1 a negative offset or a null `digest`, -2 the file cannot be read or is
/// shorter than the offset, -127 the text cannot be made.
int md5File(const std::string& path, long long llOffset, long long llLength, void* digest, long long* pllHashed);
int md5File(const std::string& path, long long llOffset, long long llLength, std::string& hex, long long* pllHashed);
int md5File(const std::string& path, void* digest);
int md5File(const std::string& path, std::string& hex);

}  // namespace quarn
