#include "quarn/file/folder.h"

#include <iterator>
#include <optional>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "quarn/file/narrowpath.h"
#include "quarn/text/codepage.h"

namespace quarn {
namespace {

using detail::widePath;
using Status = std::optional<struct _stat64>;

/// Returns 0 to go on, or the code that ends the walk of this folder.
using Visitor = std::function<int(const std::wstring& folder, const std::wstring& name, const Status& status)>;

/// Walks `folder` and what it holds with `folder` as the current folder, which it changes. One level needs no
/// descriptor of its own while it walks the next, so a deep tree is reached as a flat one. A sub-folder that fails
/// does not stop the walk, but its code becomes the result.
int walkEntered(const std::wstring& folder, bool recursive, const Visitor& visit) {
    if (!platform::enterFolder(folder)) return -2;
    const auto names = platform::listFolder(folder);
    if (!names) return -3;

    int result = 0;
    for (const std::wstring& name : *names) {
        const std::wstring entry = folder + L'\\' + name;
        const Status status = platform::fileStatus(entry);
        const bool isFolder = status && platform::isFolder(*status);
        if (isFolder && name.starts_with(L'.')) continue;
        if (const int code = visit(folder, name, status); code < 0) return code;
        if (!isFolder || !recursive || platform::isLink(entry)) continue;
        if (const int code = walkEntered(entry, recursive, visit); code < 0 && result == 0) result = code;
        if (!platform::enterFolder(folder)) return -2;
    }
    return result;
}

int walk(const std::wstring& path, bool recursive, const Visitor& visit) {
    const std::wstring folder = platform::isAbsolute(path) ? path : platform::fullPath(path, platform::kAnyLength);
    const platform::FolderVisit entered(folder);
    if (!entered) return -2;
    return walkEntered(folder, recursive, visit);
}

}  // namespace

bool isDir(const std::wstring& path) { return platform::canEnter(path); }
bool isDir(const std::string& path) { return isDir(widePath(path)); }

bool makeDir(const std::wstring& path) { return platform::makeFolders(path) && isDir(path); }
bool makeDir(const std::string& path) { return makeDir(widePath(path)); }

int listDir64(const std::wstring& path, bool bRecursive, FuncOnFile funcOnFile) {
    if (!funcOnFile) return -1;
    return walk(path, bRecursive, [&](const std::wstring& folder, const std::wstring& name, const Status& status) {
        if (!status) return -4;
        funcOnFile(folder + L'\\' + name, *status);
        return 0;
    });
}

int listDir64(const std::string& path, bool bRecursive, FuncOnFileUtf8 funcOnFile) {
    if (!funcOnFile) return -1;
    std::wstring wide;
    if (toWstring(path, wide) < 0) return -2;
    const auto reportInUtf8 = [&](const std::wstring& entry, const struct _stat64& status) {
        return funcOnFile(wstring2string(entry), status);
    };
    return listDir64(wide, bRecursive, reportInUtf8) < 0 ? -3 : 0;
}

int listDir(const std::wstring& path, bool bRecursive, FuncOnFindData callback) {
    if (!callback) return -1;
    return walk(path, bRecursive, [&](const std::wstring& folder, const std::wstring& name, const Status& status) {
        WIN32_FIND_DATAW entry;
        entry.dwFileAttributes =
            status && platform::isFolder(*status) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        name.copy(entry.cFileName, std::size(entry.cFileName) - 1);
        callback(folder, entry);
        return 0;
    });
}

bool removeDir(const std::wstring& path) { return platform::removeTree(path); }
bool removeDir(const std::string& path) { return removeDir(widePath(path)); }

}  // namespace quarn
