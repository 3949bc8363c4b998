#include "platform/folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/stagedfile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

/// The same whatever locale the host has chosen.
wint_t upperCase(wchar_t unit) {
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (unicode) return ::towupper_l(unit, unicode);
    return unit >= L'a' && unit <= L'z' ? unit - L'a' + L'A' : unit;
}

bool comesBefore(const std::wstring& first, const std::wstring& second) {
    const auto order =
        std::lexicographical_compare_three_way(first.begin(), first.end(), second.begin(), second.end(),
                                               [](wchar_t a, wchar_t b) { return upperCase(a) <=> upperCase(b); });
    return order != 0 ? order < 0 : first < second;
}

/// The names in the folder open as `folder`, as the system gives them. One that is open for reading is read through
/// its own descriptor, so that emptying the folders that a walk holds open takes no descriptor more than the walk did;
/// one that is open only as a name is read through a new one.
std::optional<std::vector<std::string>> namesIn(int folder) {
    Descriptor readable;
    if (::lseek(folder, 0, SEEK_SET) != 0) {
        readable = Descriptor(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!readable) return std::nullopt;
    }
    std::vector<std::string> names;
    alignas(dirent64) char entries[16 * 1024];
    for (;;) {
        const ssize_t size = ::getdents64(readable ? readable.get() : folder, entries, sizeof entries);
        if (size <= 0) return size == 0 ? std::optional(std::move(names)) : std::nullopt;
        for (ssize_t at = 0; at < size;) {
            const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..") names.emplace_back(name);
            at += entry->d_reclen;
        }
    }
}

}  // namespace

bool isFolder(std::wstring_view path) {
    const auto status = fileStatus(path);
    return status && isFolder(*status);
}

bool canEnter(std::wstring_view path) { return isFolder(path) && ::eaccess(nativePath(path).c_str(), X_OK) == 0; }

bool enterFolder(std::wstring_view path) { return ::chdir(nativePath(path).c_str()) == 0; }

bool makeFolders(std::wstring_view path) {
    if (nativePath(path).empty()) return false;
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && !isSeparator(path[end])) continue;
        const std::wstring_view level = path.substr(0, end);
        if (::mkdir(nativePath(level).c_str(), 0777) != 0 && !isFolder(level)) return false;
    }
    return true;
}

bool makeParentFolders(std::wstring_view path) {
    const std::wstring folder = folderPrefix(path);
    return folder.empty() || isFolder(folder) || makeFolders(folder);
}

std::optional<std::vector<std::string>> listOpenFolder(int folder) {
    auto names = namesIn(folder);
    if (!names) return std::nullopt;
    std::vector<std::pair<std::wstring, std::string>> named;
    named.reserve(names->size());
    for (std::string& name : *names) named.emplace_back(fromNativePath(name), std::move(name));
    std::ranges::sort(named, comesBefore, &std::pair<std::wstring, std::string>::first);
    names->clear();
    for (auto& pair : named) names->push_back(std::move(pair.second));
    return names;
}

std::optional<std::vector<std::wstring>> listFolder(std::wstring_view path) {
    std::vector<std::wstring> names;
    std::error_code error;
    for (fs::directory_iterator entry(nativePath(path), error), end; !error && entry != end; entry.increment(error)) {
        names.push_back(fromNativePath(entry->path().filename().native()));
    }
    if (error) return std::nullopt;
    std::ranges::sort(names, comesBefore);
    return names;
}

bool removeEmptyFolder(std::wstring_view path) { return ::rmdir(nativePath(path).c_str()) == 0; }

Descriptor openFolderIn(int folder, const std::string& name) {
    return Descriptor(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

Descriptor openLinkedFolder(std::wstring_view path) {
    return Descriptor(::open(nativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool isNewFolderOfCaller(int folder, unsigned permissions) {
    struct stat status;
    const auto names = namesIn(folder);
    if (::fstat(folder, &status) != 0 || !names || !names->empty()) return false;
    const bool keptAsMade = (status.st_mode & 0777 & ~permissions) == 0;
    if (status.st_uid == ::geteuid() && keptAsMade) return true;
    // A drive that keeps no owners or modes shows its own on all that is made on it. A file made here tells, through
    // the descriptor that made it, for a name here can be exchanged for what is not the caller's.
    const std::string probe = nativePath(spareName());
    constexpr unsigned kAsked = S_IRUSR | S_IWUSR;
    const Descriptor made(
        ::openat(folder, probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kAsked));
    struct stat probed;
    if (!made || ::fstat(made.get(), &probed) != 0) return false;
    const bool removed = isEntryOf(folder, probe, made.get()) && ::unlinkat(folder, probe.c_str(), 0) == 0;
    const bool drivesOwner = status.st_uid == ::geteuid() || probed.st_uid == status.st_uid;
    const bool drivesModes = keptAsMade || (probed.st_mode & 0777 & ~kAsked) != 0;
    return removed && drivesOwner && drivesModes;
}

bool emptyOpenFolder(int folder, const MayRemove& mayRemove) {
    struct stat status;
    if (::fstat(folder, &status) != 0 || !mayRemove(status, folder)) return false;
    const auto names = namesIn(folder);
    return names && std::ranges::all_of(*names, [folder, &mayRemove](const std::string& name) {
               struct stat entry;
               if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
               if (!S_ISDIR(entry.st_mode)) return mayRemove(entry, -1) && ::unlinkat(folder, name.c_str(), 0) == 0;
               // Only as a name, for a folder that its maker may not read opens no other way.
               const Descriptor inner(::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
               return inner && emptyOpenFolder(inner.get(), mayRemove) &&
                      ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
           });
}

bool removeOpenTree(int folder, std::wstring_view path, const MayRemove& mayRemove) {
    return removeOpenTree(AT_FDCWD, nativePath(path), folder, mayRemove);
}

bool removeOpenTree(int parent, const std::string& name, int folder, const MayRemove& mayRemove) {
    if (!emptyOpenFolder(folder, mayRemove)) return false;
    // What took its name in between stays, and so does an empty folder that is then put there.
    return isEntryOf(parent, name, folder) && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

bool removeTree(std::wstring_view path) {
    // With a separator at its end, the name of a link would mean the folder that it points to.
    const std::wstring_view name = withoutTrailingSeparators(path);
    if (!isFolder(name)) return false;
    std::error_code error;
    fs::remove_all(nativePath(name), error);
    return !error;
}

FolderVisit::FolderVisit(std::wstring_view path) : m_previous(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (m_previous && !enterFolder(path)) m_previous.close();
}

FolderVisit::~FolderVisit() {
    if (m_previous) std::ignore = ::fchdir(m_previous.get());
}

}  // namespace platform
