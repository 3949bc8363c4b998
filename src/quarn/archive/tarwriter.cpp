#include "quarn/archive/tarwriter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/path.h"
#include "quarn/archive/tarheader.h"
#include "quarn/file/file.h"
#include "quarn/file/folder.h"
#include "quarn/file/read.h"
#include "quarn/handup.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

using detail::handUp;
using detail::kTarBlockSize;

constexpr char kEndBlocks[2 * kTarBlockSize] = {};

/// One level of a folder. A recursive `listDir64` would not stop at a failed entry, and adding from inside it would
/// run the caller's callbacks in another current folder.
struct Listing {
    explicit Listing(const std::wstring& folder) {
        code = listDir64(folder, false, [this](const std::wstring& path, const struct _stat64& status) {
            entries.emplace_back(path, status);
            return 0;
        });
    }

    std::vector<std::pair<std::wstring, struct _stat64>> entries;  ///< Up to a failure.
    int code;
};

bool isFolderToEnter(const std::wstring& path, const struct _stat64& status) {
    return platform::isFolder(status) && !platform::isLink(path);
}

}  // namespace

CTarWriter::CTarWriter(const std::wstring& sourceDir, FuncOnOutput funcOnOutput, FuncOnTarEntry funcFilter) {
    init(sourceDir, std::move(funcOnOutput), std::move(funcFilter));
}

int CTarWriter::init(const std::wstring& sourceDir, FuncOnOutput funcOnOutput, FuncOnTarEntry funcFilter) {
    if (sourceDir.empty() || !funcOnOutput) return -1;
    if (getFullPath(sourceDir, m_wsBaseDir) < 0) return -2;
    if (m_wsBaseDir.empty()) return -3;
    if (!m_wsBaseDir.ends_with(L'\\')) m_wsBaseDir += L'\\';
    m_nPrefixLen = m_wsBaseDir.size();
    m_nWritten = 0;
    m_funcOnOutput = std::move(funcOnOutput);
    m_funcFilter = std::move(funcFilter);
    return 0;
}

int CTarWriter::addAll(bool bRecursive) {
    if (!m_funcOnOutput) return -1;
    const Listing listing(m_wsBaseDir);
    for (const auto& [path, status] : listing.entries) {
        if (const int code = addFile(path, bRecursive); code < 0) return code;
    }
    return listing.code < 0 ? -2 : 0;
}

int CTarWriter::addFile(const std::wstring& path, bool bRecursive) {
    if (!m_funcOnOutput) return -1;
    if (path.empty()) return -2;
    const std::wstring located = platform::isAbsolute(path) ? path : m_wsBaseDir + path;
    const auto status = platform::fileStatus(located);
    if (!status) return -3;
    std::wstring full;
    if (getFullPath(located, full) < 0) return -5;
    full.resize(platform::withoutTrailingSeparators(full).size());
    if (!full.starts_with(m_wsBaseDir)) return -6;

    if (const int code = addFile(full, *status); code < 0) return handUp(code);
    return bRecursive && isFolderToEnter(full, *status) ? addContents(full) : 0;
}

int CTarWriter::addStream(const std::wstring& name, int size, FuncOnOutput reader) {
    if (!m_funcOnOutput) return -1;
    if (name.empty() || size <= 0 || !reader) return -2;
    detail::TarHeader header;
    if (detail::fillStreamHeader(name, size, header) < 0 || write(&header, sizeof header) < 0) return -2;

    std::vector<char> buffer(kFilePieceSize);
    for (int missing = size; missing > 0;) {
        const int offered = std::min(missing, kFilePieceSize);
        const int count = reader(buffer.data(), offered);
        if (count < 1) return -5;
        if (count > offered || write(buffer.data(), count) < 0) return -6;
        missing -= count;
    }
    return writePadding(size) ? 0 : -4;
}

int CTarWriter::finish() {
    if (!m_funcOnOutput) return -1;
    return m_nWritten > 0 && write(kEndBlocks, sizeof kEndBlocks) < 0 ? -7 : 0;
}

int CTarWriter::addContents(const std::wstring& folder) {
    const Listing listing(folder);
    for (const auto& [path, status] : listing.entries) {
        if (const int code = addFile(path, status); code < 0) return handUp(code);
        if (!isFolderToEnter(path, status)) continue;
        if (const int code = addContents(path); code < 0) return code;
    }
    if (listing.code < 0) {
        print("CTarWriter::addFile listDir64 %ls error %d\n", folder, listing.code);
        return -7;
    }
    return 0;
}

int CTarWriter::addFile(const std::wstring& path, const struct _stat64& status) {
    const std::wstring relative = path.substr(m_nPrefixLen);
    std::wstring name = relative;
    if (m_funcFilter && !m_funcFilter(path, status, name)) return 0;

    detail::TarHeader header;
    if (detail::fillHeader(name.empty() ? relative : name, status, header) < 0) return -1;
    if (write(&header, sizeof header) < 0) return -2;
    if (!platform::isRegularFile(status)) return 0;
    if (!writeContent(path, status.st_size)) return -3;
    return writePadding(status.st_size) ? 0 : -4;
}

bool CTarWriter::writeContent(const std::wstring& path, std::int64_t size) {
    // An empty file needs no right to read it, but it too may have grown.
    if (size == 0) return getFileSize64(path) <= 0;

    std::int64_t missing = size;
    const int code = readFile64(path, kFilePieceSize, [&](const char* data, int length) {
        const int taken = length <= missing ? write(data, length) : -1;
        missing -= std::clamp(taken, 0, length);
        return taken;
    });
    if (code < 0) print(" CTarWriter::addFile readFile64 %ls error %d\n", path, code);
    return code >= 0 && missing == 0;
}

bool CTarWriter::writePadding(std::int64_t size) {
    const int used = static_cast<int>(size % kTarBlockSize);
    return used == 0 || write(kEndBlocks, kTarBlockSize - used) >= 0;
}

int CTarWriter::write(const void* data, int length) {
    const int result = m_funcOnOutput(static_cast<const char*>(data), length);
    if (result >= 0) m_nWritten += length;
    return result;
}

}  // namespace quarn
