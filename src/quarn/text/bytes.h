#pragma once

#include <climits>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

/// Empty for null data or a length below 1.
inline std::string_view viewOf(const void* data, int length) {
    return data && length > 0 ? std::string_view(static_cast<const char*>(data), length) : std::string_view();
}

/// The size of `bytes` as the functions take it that have an `int` length: -1, which they refuse, from 2 GiB on.
constexpr int lengthOf(std::string_view bytes) { return bytes.size() <= INT_MAX ? static_cast<int>(bytes.size()) : -1; }

/// Words in a given byte order, at any alignment.
template <std::unsigned_integral Word>
Word loadBigEndian(const void* bytes) {
    Word word = 0;
#pragma GCC unroll 8
    for (std::size_t at = 0; at < sizeof word; ++at) word = word << 8 | static_cast<const unsigned char*>(bytes)[at];
    return word;
}

template <std::unsigned_integral Word>
Word loadLittleEndian(const void* bytes) {
    Word word = 0;
#pragma GCC unroll 8
    for (std::size_t at = sizeof word; at > 0; --at) {
        word = word << 8 | static_cast<const unsigned char*>(bytes)[at - 1];
    }
    return word;
}

template <std::unsigned_integral Word>
void storeBigEndian(Word word, void* bytes) {
#pragma GCC unroll 8
    for (std::size_t at = sizeof word; at > 0; --at, word >>= 8) {
        static_cast<unsigned char*>(bytes)[at - 1] = word & 0xFF;
    }
}

template <std::unsigned_integral Word>
void storeLittleEndian(Word word, void* bytes) {
#pragma GCC unroll 8
    for (std::size_t at = 0; at < sizeof word; ++at, word >>= 8) static_cast<unsigned char*>(bytes)[at] = word & 0xFF;
}

template <std::unsigned_integral Word>
void appendBigEndian(Word word, std::string& bytes) {
    bytes.resize(bytes.size() + sizeof word);
    storeBigEndian(word, &bytes[bytes.size() - sizeof word]);
}

/// The big-endian value of 2, 4 or 8 bytes; 0 for null.
int readBE16(const void* bytes);
int readBE32(const void* bytes);
std::int64_t readBE64(const void* bytes);

/// False for null.
bool writeBE16(std::uint16_t value, void* bytes);
bool writeBE32(std::uint32_t value, void* bytes);
bool writeBE64(std::uint64_t value, void* bytes);

/// Two lower-case digits for each byte, the last byte first when reversed.
/// Returns the length of `text`, or -1 for null data, which leaves it alone.
int bytes2hex(const unsigned char* data, int length, bool bReversed, std::string& text);
int bytes2hex(const std::string& data, bool bReversed, std::string& text);
int bytes2hex(const std::string& data, std::string& text);
int bytes2hexReversed(const std::string& data, std::string& text);

/// A text of odd length is read as if a zero stood before it.
/// Returns 0, or -2 when it is not all hexadecimal digits, which leaves `bytes` alone.
int hex2bytes(const std::string& text, std::string& bytes);

/// Fills the buffer from the system's generator. Returns `length`, or -1 for a null buffer or a length below 1.
int randomBytes(char* buffer, int length);

/// The first occurrence of the needle, or null. An empty needle occurs nowhere.
const char* memmem(const char* haystack, std::size_t haystackLength, const char* needle, std::size_t needleLength);

}  // namespace quarn
