#include "quarn/archive/tarheader.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>

#include "platform/file.h"
#include "quarn/text/encoding.h"
#include "quarn/text/print.h"

namespace quarn::detail {
namespace {

static_assert(offsetof(TarHeader, streamMark) == 500);

constexpr char kTypeFile = '0';
constexpr char kTypeCharacterDevice = '3';
constexpr char kTypeFolder = '5';

void putOctal(std::span<char> field, std::uint32_t value) {
    field.back() = '\0';
    for (std::size_t at = field.size() - 1; at > 0; --at, value /= 8) {
        field[at - 1] = static_cast<char>('0' + value % 8);
    }
}

/// Starts a header with what every entry has.
bool begin(TarHeader& header, const std::wstring& name, std::int64_t size) {
    std::string utf8;
    if (fromWstring(name, utf8) < 0) return false;
    // A reader would cut the name at a zero byte.
    if (utf8.size() > sizeof header.name || utf8.find('\0') != utf8.npos || size > INT_MAX) return false;
    header = {};
    std::ranges::copy(utf8, header.name);
    putOctal(header.size, static_cast<std::uint32_t>(size));
    return true;
}

/// The checksum counts its own field as blanks, and leaves the last of them standing.
void seal(TarHeader& header) {
    std::ranges::fill(header.chksum, ' ');
    const auto* bytes = reinterpret_cast<const unsigned char*>(&header);
    putOctal(std::span(header.chksum).first<7>(), std::accumulate(bytes, bytes + sizeof header, 0U));
}

}  // namespace

int fillHeader(const std::wstring& name, const struct _stat64& status, TarHeader& header) {
    if (!begin(header, name, platform::isFolder(status) ? 0 : status.st_size)) return -1;
    putOctal(header.mode, status.st_mode & 0777);
    putOctal(header.uid, status.st_uid);
    putOctal(header.gid, status.st_gid);
    putOctal(header.mtime, static_cast<std::uint32_t>(status.st_mtime));
    std::ranges::copy("ustar  ", header.magic);
    std::ranges::copy("None", header.gname);
    switch (status.st_mode & S_IFMT) {
        case S_IFREG: header.typeflag = kTypeFile; break;
        case S_IFDIR: header.typeflag = kTypeFolder; break;
        case S_IFCHR: header.typeflag = kTypeCharacterDevice; break;
        default: print("Unknown filetype\n"); return -4;
    }
    seal(header);
    return 0;
}

int fillStreamHeader(const std::wstring& name, int size, TarHeader& header) {
    if (!begin(header, name, size)) return -1;
    header.typeflag = kTypeFile;
    header.streamMark = 'M';
    seal(header);
    return 0;
}

}  // namespace quarn::detail
