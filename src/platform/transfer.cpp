#include "platform/transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "platform/stagedfile.h"

namespace platform {
namespace {

bool isTaken(const std::wstring& path) { return exists(path) || isLink(path); }

bool copyBytes(int from, int to) {
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const long long count = readSome(from, buffer.data(), buffer.size());
        if (count <= 0) return count == 0;
        if (!writeAll(to, buffer.data(), count)) return false;
    }
}

/// As far as the file system of `to` keeps them.
void copyAttributes(int from, int to) {
    struct stat status;
    if (::fstat(from, &status) != 0) return;
    const timespec times[] = {status.st_atim, status.st_mtim};
    ::futimens(to, times);
    ::fchmod(to, (status.st_mode & 0777) | S_IRUSR);
}

bool copyLink(const std::wstring& from, const std::wstring& to) {
    if (isTaken(to) && !removeFile(to)) return false;
    std::error_code error;
    std::filesystem::copy_symlink(nativePath(from), nativePath(to), error);
    return !error;
}

bool copyEntries(const std::wstring& from, const std::wstring& to, const std::wstring& source);

/// `source` is what is being copied as a whole. Nothing is written into it, which would replace files not yet read.
bool copyEntry(const std::wstring& from, const std::wstring& to, const std::wstring& source) {
    if (isLink(from)) return copyLink(from, to);
    if (!isFolder(from)) return copyFile(from, to);
    return !isLink(to) && makeFolders(to) && copyEntries(from, to, source);
}

bool copyEntries(const std::wstring& from, const std::wstring& to, const std::wstring& source) {
    const auto names = listFolder(from);
    if (!names || !isFolder(to) || isSameFile(to, source)) return false;
    return std::ranges::all_of(
        *names, [&](const std::wstring& name) { return copyEntry(from + L'\\' + name, to + L'\\' + name, source); });
}

bool removeEntry(const std::wstring& path) { return isFolder(path) ? removeTree(path) : removeFile(path); }

bool moveToAnotherDrive(const std::wstring& from, const std::wstring& to) {
    if (isFolder(to) || !isFolder(folderPrefix(withoutTrailingSeparators(to)) + L".")) return false;
    if (copyEntry(from, to, from)) return removeEntry(from);
    removeTree(to);
    return false;
}

}  // namespace

bool copyFile(const std::wstring& from, const std::wstring& to) {
    const auto status = fileStatus(from);
    if (!status || !isRegularFile(*status) || isSameFile(from, to)) return false;
    const Descriptor source = openFile(from, {.read = true});
    if (!source) return false;

    StagedFile staged(to);
    Descriptor copy = openFile(staged.path(), {.write = true, .fresh = true});
    if (!copy || !copyBytes(source.get(), copy.get())) return false;
    copyAttributes(source.get(), copy.get());
    return copy.close() && staged.commit();
}

bool linkOrCopyFile(const std::wstring& from, const std::wstring& to) {
    return ::link(nativePath(from).c_str(), nativePath(to).c_str()) == 0 || copyFile(from, to);
}

bool copyFolderContents(const std::wstring& from, const std::wstring& to) { return copyEntries(from, to, from); }

bool moveWithoutReplace(const std::wstring& from, const std::wstring& to) {
    const std::string source = nativePath(from);
    const std::string target = nativePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Another drive, or a file system that cannot look and rename in one step.
    return (errno == EXDEV || errno == EINVAL) && !isTaken(to) && moveAndReplace(from, to);
}

bool moveAndReplace(const std::wstring& from, const std::wstring& to) {
    const std::string source = nativePath(from);
    const std::string target = nativePath(to);
    if (std::rename(source.c_str(), target.c_str()) == 0) return true;
    return errno == EXDEV && moveToAnotherDrive(from, to);
}

}  // namespace platform
