// Checks against accidental damage. An `Update` form goes on from the result for the data before, and returns that
// unchanged for null data or a length below 1, unless its comment says otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace quarn {

/// Adler-32 (RFC 1950), which starts from 1. Null data or a negative length gives 0xFFFFFFFF.
std::uint32_t adler32Update(std::uint32_t adler, const void* data, int length);

/// CRC-16/XMODEM, which starts from 0.
std::uint16_t crc16Update(std::uint16_t crc, const void* data, unsigned int length);
std::uint16_t crc16Sum(const void* data, unsigned int length);

/// CRC-32/ISO-HDLC, as in gzip and PNG, which starts from 0.
std::uint32_t crc32Update(std::uint32_t crc, const void* data, int length);
/// Null data gives 0xFFFFFFFF.
std::uint32_t crc32Sum(const void* data, int length);

/// CRC-64/REDIS, which starts from 0.
std::uint64_t crc64Update(std::uint64_t crc, const void* data, unsigned int length);
std::uint64_t crc64Sum(const void* data, unsigned int length);

/// The XOR of all bytes. Returns 0, or -1 for no data or a null `pCheck`.
int xorCheckByte(const char* data, int length, char* pCheck);
int xorCheckByte(const std::string& data, char* pCheck);

/// `value` moved up by one byte, with a check of it in the lowest.
std::uint64_t appendCheckByte(std::uint64_t value);

}  // namespace quarn
