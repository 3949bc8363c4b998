// The block in front of every tar entry. Not part of the public interface.
#pragma once

#include <string>

#include "platform/records.h"

namespace quarn::detail {

inline constexpr int kTarBlockSize = 512;

/// Numbers are octal text with leading zeros and a zero byte.
struct TarHeader {
    char name[100];
    char mode[8];
    char uid[8];
    char gid[8];
    char size[12];
    char mtime[12];
    char chksum[8];
    char typeflag;
    char linkname[100];
    char magic[8];
    char uname[32];
    char gname[32];
    char unused[171];
    char streamMark;
    char padding[11];
};
static_assert(sizeof(TarHeader) == kTarBlockSize);

/// The header of a file, folder or character device.
/// Returns 0, -1 the name does not convert or the name or size does not fit, -4 another kind of file.
int fillHeader(const std::wstring& name, const struct _stat64& status, TarHeader& header);

/// The header of an entry that has only a name and a size. Returns 0 or -1 as `fillHeader`.
int fillStreamHeader(const std::wstring& name, int size, TarHeader& header);

}  // namespace quarn::detail
