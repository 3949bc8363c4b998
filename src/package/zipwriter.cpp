#include "package/zipwriter.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "apiwrap/apiwrap.h"
#include "platform/file.h"
#include "platform/path.h"
#include "quarn/file/read.h"
#include "quarn/text/encoding.h"

namespace package {
namespace {

constexpr int kMemoryLevel = 8;
constexpr uLong kMadeByDos20 = 20;
constexpr uLong kNameIsUtf8 = 1 << 11;

static_assert(ZLIB_FILEFUNC_SEEK_SET == SEEK_SET && ZLIB_FILEFUNC_SEEK_CUR == SEEK_CUR &&
              ZLIB_FILEFUNC_SEEK_END == SEEK_END);

ZipWriter& writerOf(voidpf opaque) { return *static_cast<ZipWriter*>(opaque); }

/// A ZIP archive knows the years 1980 to 2107.
tm_zip zipTime(const SYSTEMTIME& time) {
    tm_zip result{};
    result.tm_year = std::clamp<int>(time.wYear, 1980, 2107);
    result.tm_mon = time.wMonth - 1;
    result.tm_mday = time.wDay;
    result.tm_hour = time.wHour;
    result.tm_min = time.wMinute;
    result.tm_sec = time.wSecond;
    return result;
}

}  // namespace

ZipWriter::ZipWriter(const std::wstring& path) : m_file(platform::openFile(path, {.write = true, .truncate = true})) {
    if (!m_file) return;
    zlib_filefunc64_def io{};
    io.opaque = this;
    io.zopen64_file = [](voidpf opaque, const void*, int) { return opaque; };
    io.zwrite_file = [](voidpf opaque, voidpf, const void* data, uLong size) -> uLong {
        ZipWriter& writer = writerOf(opaque);
        writer.m_failed = writer.m_failed || !platform::writeAll(writer.m_file.get(), data, size);
        return writer.m_failed ? 0 : size;
    };
    io.ztell64_file = [](voidpf opaque, voidpf) -> ZPOS64_T {
        return platform::seekFile(writerOf(opaque).m_file.get(), 0, SEEK_CUR);
    };
    io.zseek64_file = [](voidpf opaque, voidpf, ZPOS64_T offset, int origin) -> long {
        return platform::seekFile(writerOf(opaque).m_file.get(), static_cast<long long>(offset), origin) < 0 ? -1 : 0;
    };
    io.zclose_file = [](voidpf opaque, voidpf) { return writerOf(opaque).m_file.close() ? 0 : -1; };
    m_archive = zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &io);
}

bool ZipWriter::add(const std::wstring& name, const std::wstring& sourcePath) {
    const std::string entryName = platform::nativePath(name);
    SYSTEMTIME written;
    if (!m_archive || entryName.empty() || ApiWrap::GetFileTimes(sourcePath, nullptr, nullptr, &written) < 0) {
        return false;
    }
    zip_fileinfo info{};
    info.tmz_date = zipTime(written);
    const uLong flags = quarn::checkAscii(entryName) == 0 ? 0 : kNameIsUtf8;
    if (zipOpenNewFileInZip4(m_archive, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, kMemoryLevel, Z_DEFAULT_STRATEGY, nullptr, 0,
                             kMadeByDos20, flags) != ZIP_OK) {
        return false;
    }
    const auto deflatePiece = [this](const char* data, int length) {
        return zipWriteInFileInZip(m_archive, data, length) == ZIP_OK ? length : -1;
    };
    return quarn::readFile64(sourcePath, quarn::kFilePieceSize, deflatePiece) == 0 &&
           zipCloseFileInZip(m_archive) == ZIP_OK;
}

bool ZipWriter::close() {
    return m_archive && zipClose(std::exchange(m_archive, nullptr), nullptr) == ZIP_OK && !m_failed;
}

}  // namespace package
