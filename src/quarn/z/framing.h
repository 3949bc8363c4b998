// The bytes around the deflate data of the zlib and gzip formats. Not part of the public interface.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string_view>

#include "quarn/output.h"
#include "quarn/text/bytes.h"

namespace quarn::detail {

/// Deflate with a 32 KiB window, at the default level and without a dictionary.
inline constexpr std::string_view kZlibHeader = "\x78\x9C";
inline constexpr std::string_view kGzipMagic = "\x1F\x8B\x08";

/// Some servers send a zlib stream where they announce bare deflate data.
constexpr std::string_view withoutZlibHeader(std::string_view data) {
    return data.starts_with(kZlibHeader) ? data.substr(kZlibHeader.size()) : data;
}

struct ZlibTrailer {
    explicit ZlibTrailer(std::uint32_t nAdler) { storeBigEndian(nAdler, adler); }

    char adler[4];
};

/// The part that every member has; optional fields follow it.
struct GzipHeader {
    enum Flag { kHeaderCrc = 0x02, kExtra = 0x04, kName = 0x08, kComment = 0x10 };

    explicit GzipHeader(std::uint32_t nTime) { storeLittleEndian(nTime, mtime); }

    char magic[3] = {kGzipMagic[0], kGzipMagic[1], kGzipMagic[2]};
    char flags = 0;
    char mtime[4];
    char extraFlags = 0;
    char system = 3;  ///< Unix.
};

struct GzipTrailer {
    GzipTrailer(std::uint32_t nCrc, std::uint32_t nSize) {
        storeLittleEndian(nCrc, crc);
        storeLittleEndian(nSize, size);
    }

    static std::uint32_t crcAt(const char* trailer) { return loadLittleEndian<std::uint32_t>(trailer); }
    static std::uint32_t sizeAt(const char* trailer) { return loadLittleEndian<std::uint32_t>(trailer + sizeof crc); }

    char crc[4];
    char size[4];
};

static_assert(sizeof(ZlibTrailer) == 4 && sizeof(GzipHeader) == 10 && sizeof(GzipTrailer) == 8);

template <class Record>
std::string_view bytesOf(const Record& record) {
    return {reinterpret_cast<const char*>(&record), sizeof record};
}

/// False when `sink` refuses the bytes.
inline bool offer(const FuncOnOutput& sink, std::string_view bytes) {
    return sink(bytes.data(), static_cast<int>(bytes.size())) >= 0;
}

/// zlib's checksums, which go on from `sum`.
inline std::uint32_t crcOf(std::string_view data, std::uint32_t sum = 0) {
    return crc32_z(sum, reinterpret_cast<const Bytef*>(data.data()), data.size());
}

inline std::uint32_t adlerOf(std::string_view data, std::uint32_t sum) {
    return adler32_z(sum, reinterpret_cast<const Bytef*>(data.data()), data.size());
}

}  // namespace quarn::detail
