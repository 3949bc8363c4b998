// The records that stand in public signatures, under the names that callers know them by.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

/// The status of a file or folder. It does not depend on who owns the file or who asks.
struct _stat64 {
    std::uint16_t st_ino = 0;
    /// The kind (`S_IFREG`, `S_IFDIR`, ...) with 0777 for a folder, else 0666, or 0444 when the owner cannot write.
    std::uint16_t st_mode = 0;
    std::int16_t st_uid = 0;  ///< Always 0.
    std::int16_t st_gid = 0;  ///< Always 0.
    std::int64_t st_size = 0;
    std::timespec st_mtim{};  ///< Its seconds are `st_mtime`.
};

inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

/// One entry of a folder.
struct WIN32_FIND_DATAW {
    std::uint32_t dwFileAttributes = 0;
    wchar_t cFileName[260] = {};
};

/// A date and a time of day. Months count from 1; weekday 0 is Sunday.
struct SYSTEMTIME {
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};

/// A loaded module, given by any address inside it. Null is the main executable.
using HINSTANCE = const void*;
