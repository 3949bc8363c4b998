// Compressing and decompressing a string in one call. `out` changes only on success, and may be `in`.
#pragma once

#include <string>

namespace quarn {

/// With `bSyncFlush` the data ends in the marker 00 00 FF FF and not in a final block.
/// Returns the size of `out`, -1 unfit window bits or no memory, -2 zlib failed or the result reaches 2 GiB.
int deflateString(const std::string& in, std::string& out, bool bSyncFlush, int windowBits);

/// Skips 78 9C at the start. Data that is cut short gives the bytes up to the cut.
/// Returns the size of `out`, -1 `in` is empty, -2 unfit window bits or no memory, -3 bad data, or the result reaches
/// 2 GiB or finds no memory.
int inflateBuffer(const std::string& in, std::string& out, bool bSyncFlush, int windowBits);

/// An empty text gives a header and a trailer alone, 18 bytes, which this library reads but gzip does not.
/// Returns 0, -1 unfit window bits or no memory, -2 zlib failed.
int gzipString(const std::string& in, std::string& out, int windowBits);

/// Reads what `gzipString` writes: the header is taken to be ten bytes, and the trailer to follow the deflate data and
/// end `in`. `CGunzip` reads any member.
/// Returns 0, -1 fewer than 18 bytes, -2 unfit window bits or no memory, -3 the data is bad, is cut short, has a
/// wrong checksum or bytes behind its trailer, or the result finds no memory, -4 it has a wrong size.
int gunzipBuffer(const std::string& in, std::string& out, int windowBits);

}  // namespace quarn
