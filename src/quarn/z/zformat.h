#pragma once

namespace quarn {

/// What surrounds the deflate data of a stream.
enum ZFormat : int {
    kZFormatRaw = 0,      ///< Nothing.
    kZFormatZlib = 1,     ///< RFC 1950.
    kZFormatGzip = 2,     ///< One member of RFC 1952.
    kZFormatInvalid = 3,  ///< Stands for every other number.
};

constexpr ZFormat toZFormat(int number) {
    return number >= kZFormatRaw && number <= kZFormatGzip ? static_cast<ZFormat>(number) : kZFormatInvalid;
}

/// zlib's window bits for bare deflate data with the largest window. The zlib and gzip framing is written and read by
/// this library, so those formats too need negative window bits; their compressors refuse any others.
inline constexpr int kRawWindowBits = -15;

}  // namespace quarn
