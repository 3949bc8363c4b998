#include "quarn/file/file.h"

#include <cstdio>
#include <utility>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "platform/transfer.h"
#include "quarn/file/narrowpath.h"
#include "quarn/text/codepage.h"

namespace quarn {

using detail::widePath;
using detail::withWidePath;

int locateFile64(const std::wstring& path, bool bRead, bool bWrite, bool bTruncate, long long llOffset, int nOrigin,
                 int* pFd, long long* pllPos, long long* pllSize) {
    if ((!bRead && !bWrite) || !pFd) return -1;
    if (bWrite && !platform::makeParentFolders(path)) return -2;
    platform::Descriptor file = platform::openFile(path, {.read = bRead, .write = bWrite, .truncate = bTruncate});
    if (!file) return -3;

    if (pllSize) {
        *pllSize = platform::seekFile(file.get(), 0, SEEK_END);
        if (*pllSize < 0) return -4;
    }
    long long position = 0;
    if (pllSize || llOffset != 0 || nOrigin != SEEK_SET) {
        // The present position of a file that has just been opened is its start, wherever measuring has left it.
        position = platform::seekFile(file.get(), llOffset, nOrigin == SEEK_CUR ? SEEK_SET : nOrigin);
        if (position < 0) return pllSize ? -5 : -6;
    }
    if (pllPos) *pllPos = position;
    *pFd = file.release();
    return 0;
}

int locateFile64(const std::string& path, bool bRead, bool bWrite, bool bTruncate, long long llOffset, int nOrigin,
                 int* pFd, long long* pllPos, long long* pllSize) {
    return withWidePath(path, [&](const std::wstring& wide) {
        return locateFile64(wide, bRead, bWrite, bTruncate, llOffset, nOrigin, pFd, pllPos, pllSize);
    });
}

int locateFile64(const std::wstring& path, bool bRead, bool bWrite, long long llOffset, int nOrigin, int* pFd,
                 long long* pllPos, long long* pllSize) {
    return locateFile64(path, bRead, bWrite, false, llOffset, nOrigin, pFd, pllPos, pllSize);
}

int locateFile64(const std::string& path, bool bRead, bool bWrite, long long llOffset, int nOrigin, int* pFd,
                 long long* pllPos, long long* pllSize) {
    return locateFile64(path, bRead, bWrite, false, llOffset, nOrigin, pFd, pllPos, pllSize);
}

int locateFile(const std::wstring& path, bool bRead, bool bWrite, int nOffset, int nOrigin, int* pFd) {
    return locateFile64(path, bRead, bWrite, false, nOffset, nOrigin, pFd, nullptr, nullptr);
}

int locateFile(const std::string& path, bool bRead, bool bWrite, int nOffset, int nOrigin, int* pFd) {
    return locateFile64(path, bRead, bWrite, false, nOffset, nOrigin, pFd, nullptr, nullptr);
}

int closeFile(int fd) { return platform::closeDescriptor(fd); }

long long getFileSize64(int fd) {
    if (fd < 0) return -1;
    const long long position = platform::seekFile(fd, 0, SEEK_CUR);
    const long long size = platform::seekFile(fd, 0, SEEK_END);
    return position < 0 || size < 0 || platform::seekFile(fd, position, SEEK_SET) < 0 ? -2 : size;
}

long long getFileSize64(const std::wstring& path) {
    return getFileSize64(platform::openFile(path, {.read = true}).get());
}

long long getFileSize64(const std::string& path) { return getFileSize64(widePath(path)); }

int getFileInode(const std::string& path, int* pIno) {
    const auto status = platform::fileStatus(string2wstring(path));
    if (!status) return -1;
    if (pIno) *pIno = status->st_ino;
    return 0;
}

int getFullPath(const std::wstring& path, std::wstring& full) {
    std::wstring formed = platform::fullPath(path);
    if (formed.empty()) return -1;
    full = std::move(formed);
    return 0;
}

int getFullPath(const std::string& path, std::string& full) {
    std::wstring wide;
    if (toWstring(path, wide) < 0) return -1;
    if (getFullPath(wide, wide) < 0) return -2;
    return fromWstring(wide, full) < 0 ? -3 : 0;
}

int deleteFile(const std::wstring& path) { return platform::removeFile(path) ? 0 : -1; }
int deleteFile(const std::string& path) { return deleteFile(widePath(path)); }

int renameFile(const std::wstring& from, const std::wstring& to) { return platform::moveAndReplace(from, to) ? 0 : -1; }
int renameFile(const std::string& from, const std::string& to) { return renameFile(widePath(from), widePath(to)); }

}  // namespace quarn
