#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/path.h"

namespace platform {
namespace {

struct _stat64 toRecord(const struct stat& native) {
    const bool folder = S_ISDIR(native.st_mode);
    const mode_t permissions = folder ? 0777 : (native.st_mode & S_IWUSR) ? 0666 : 0444;
    return {.st_ino = static_cast<std::uint16_t>(native.st_ino),
            .st_mode = static_cast<std::uint16_t>((native.st_mode & S_IFMT) | permissions),
            .st_size = folder ? 0 : native.st_size,
            .st_mtim = native.st_mtim};
}

std::timespec toTimespec(const statx_timestamp& time) { return {time.tv_sec, time.tv_nsec}; }

/// Calls `write(bytes, count, done)` for what is still to be written, until all is or a call writes nothing.
template <class Write>
bool writeWhole(const void* data, std::size_t size, Write write) {
    for (std::size_t done = 0; done < size;) {
        const long long count = TEMP_FAILURE_RETRY(write(static_cast<const char*>(data) + done, size - done, done));
        if (count <= 0) return false;
        done += count;
    }
    return true;
}

/// Another name could be anyone's way to the caller's data.
bool isOwnFileOfOneName(const struct stat& native) {
    return S_ISREG(native.st_mode) && native.st_uid == ::geteuid() && native.st_nlink == 1;
}

}  // namespace

Descriptor openFile(std::wstring_view path, OpenMode mode) {
    int flags = O_CLOEXEC | (!mode.write ? O_RDONLY : mode.read ? O_RDWR : O_WRONLY);
    if (mode.write && !mode.own) {
        flags |= O_CREAT | (mode.truncate ? O_TRUNC : 0) | (mode.fresh || mode.replace ? O_EXCL : 0);
    }
    // A regular file takes no notice of O_NONBLOCK.
    if (mode.own) flags |= O_NOFOLLOW | O_NONBLOCK;
    const std::string native = nativePath(path);
    // A folder stays, and then the exclusive open fails.
    if (mode.write && mode.replace) ::unlink(native.c_str());
    Descriptor file(TEMP_FAILURE_RETRY(::open(native.c_str(), flags, mode.permissions)));
    if (!file) return {};
    if (mode.own) {
        struct stat native;
        if (::fstat(file.get(), &native) != 0) return {};
        if (!isOwnFileOfOneName(native)) {
            errno = EPERM;
            return {};
        }
    }
    if (const auto status = fileStatus(file.get()); status && isFolder(*status)) {
        errno = EISDIR;
        return {};
    }
    return file;
}

bool openFailedForNow(std::wstring_view path) {
    const int error = errno;
    if (error == ENOENT) return false;
    // These refuse what stands at the name for what it is: a link, a folder, a pipe or a socket, or a file that its
    // owner, its other names or its permissions keep closed. Where nothing stands there, a folder on the way refused,
    // and would refuse a fresh file too.
    const bool refusal = error == ELOOP || error == EISDIR || error == ENXIO || error == EACCES || error == EPERM;
    struct stat native;
    return !refusal || ::lstat(nativePath(path).c_str(), &native) != 0;
}

Stream openStream(std::wstring_view path, OpenMode mode) {
    Descriptor file = openFile(path, mode);
    if (!file) return nullptr;
    Stream stream(::fdopen(file.get(), !mode.write ? "r" : mode.read ? "r+" : "w"));
    if (stream) file.release();
    return stream;
}

long long readSome(int fd, void* buffer, std::size_t size) { return TEMP_FAILURE_RETRY(::read(fd, buffer, size)); }

bool readAll(int fd, void* buffer, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const long long count = readSome(fd, static_cast<char*>(buffer) + done, size - done);
        if (count <= 0) return false;
        done += count;
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size) {
    return writeWhole(data, size,
                      [fd](const char* bytes, std::size_t count, std::size_t) { return ::write(fd, bytes, count); });
}

bool writeAllAt(int fd, const void* data, std::size_t size, long long offset) {
    return writeWhole(data, size, [fd, offset](const char* bytes, std::size_t count, std::size_t done) {
        return ::pwrite(fd, bytes, count, offset + static_cast<long long>(done));
    });
}

std::optional<std::string> readSystemFile(const std::string& nativeName) {
    const Descriptor file(::open(nativeName.c_str(), O_RDONLY | O_CLOEXEC));
    std::string text;
    for (char piece[4096];;) {
        const long long count = readSome(file.get(), piece, sizeof piece);
        if (count < 0) return std::nullopt;
        if (count == 0) return text;
        text.append(piece, count);
    }
}

long long seekFile(int fd, long long offset, int origin) {
    // The system knows further origins, which look for holes.
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return -1;
    return ::lseek(fd, offset, origin);
}

bool resizeFile(int fd, long long size) { return TEMP_FAILURE_RETRY(::ftruncate(fd, size)) == 0; }

bool cutTail(int fd, long long end) {
    const auto status = fileStatus(fd);
    return status && (status->st_size <= end || resizeFile(fd, end));
}

std::optional<struct _stat64> fileStatus(int fd) {
    struct stat native;
    if (::fstat(fd, &native) != 0) return std::nullopt;
    return toRecord(native);
}

std::optional<struct _stat64> fileStatus(std::wstring_view path) {
    struct stat native;
    if (::stat(nativePath(path).c_str(), &native) != 0) return std::nullopt;
    return toRecord(native);
}

bool exists(std::wstring_view path) { return fileStatus(path).has_value(); }

bool isLink(std::wstring_view path) {
    std::error_code error;
    return std::filesystem::is_symlink(nativePath(withoutTrailingSeparators(path)), error);
}

bool isSameFile(std::wstring_view first, std::wstring_view second) {
    struct stat a, b;
    return ::stat(nativePath(first).c_str(), &a) == 0 && ::stat(nativePath(second).c_str(), &b) == 0 &&
           identityOf(a) == identityOf(b);
}

bool isNameOf(std::wstring_view path, int fd) { return isEntryOf(AT_FDCWD, nativePath(path), fd); }

bool isEntryOf(int folder, const std::string& name, int fd) {
    struct stat open;
    const auto named = identityOf(folder, name);
    return named && ::fstat(fd, &open) == 0 && *named == identityOf(open);
}

std::optional<FileIdentity> identityOf(std::wstring_view path) { return identityOf(AT_FDCWD, nativePath(path)); }

std::optional<FileIdentity> identityOf(int folder, const std::string& name) {
    struct stat named;
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return identityOf(named);
}

Descriptor openName(std::wstring_view path) { return openNameIn(AT_FDCWD, nativePath(path)); }

Descriptor openNameIn(int folder, const std::string& name) {
    return Descriptor(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

bool isRemoved(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && status.st_nlink == 0;
}

bool canRead(std::wstring_view path) { return ::eaccess(nativePath(path).c_str(), R_OK) == 0; }

std::wstring linkedPath(std::wstring_view path) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(nativePath(path), error);
    return error ? std::wstring(path) : fromNativePath(target.native());
}

std::optional<Ownership> ownershipOf(std::wstring_view path) {
    struct stat status;
    if (::stat(nativePath(path).c_str(), &status) != 0) return std::nullopt;
    return Ownership{.owner = status.st_uid, .group = status.st_gid, .permissions = status.st_mode & 07777u};
}

bool giveOwnership(int fd, const Ownership& ownership) {
    // Also for a descriptor opened with O_PATH, which a link can have.
    const auto give = [fd](uid_t owner, gid_t group) { return ::fchownat(fd, "", owner, group, AT_EMPTY_PATH) == 0; };
    unsigned permissions = ownership.permissions;
    bool ownerGiven = true;
    // Giving a file to the owner or group that it has changes nothing, so where both together fail, each is tried.
    if (!give(ownership.owner, ownership.group)) {
        if (!give(ownership.owner, static_cast<gid_t>(-1))) {
            ownerGiven = false;
            permissions &= ~S_ISUID;
        }
        if (!give(static_cast<uid_t>(-1), ownership.group)) {
            permissions = withGroupAsOthers(permissions) | (permissions & (S_ISUID | S_ISVTX));
        }
    }
    struct stat status;
    if (::fstat(fd, &status) != 0) return false;
    // A link has no permissions of its own. Only now, for a new owner takes the set-id bits away.
    return (S_ISLNK(status.st_mode) || ::fchmod(fd, permissions) == 0) && ownerGiven;
}

bool setPermissions(int fd, unsigned permissions) {
    if (::fchmod(fd, permissions) == 0) return true;
    if (errno != EBADF) return false;
    // A descriptor that is only a name takes no fchmod. The call that takes one came with Linux 6.6; before it, the
    // descriptor's entry under /proc leads to that very file.
    constexpr long kFchmodat2 = 452;
    if (::syscall(kFchmodat2, fd, "", permissions, AT_EMPTY_PATH) == 0) return true;
    return errno == ENOSYS && ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), permissions) == 0;
}

std::optional<FileTimes> fileTimes(std::wstring_view path) {
    struct statx native;
    if (::statx(AT_FDCWD, nativePath(path).c_str(), 0, STATX_BTIME | STATX_ATIME | STATX_MTIME, &native) != 0) {
        return std::nullopt;
    }
    return FileTimes{.created = toTimespec((native.stx_mask & STATX_BTIME) ? native.stx_btime : native.stx_mtime),
                     .accessed = toTimespec(native.stx_atime),
                     .written = toTimespec(native.stx_mtime)};
}

bool removeFile(std::wstring_view path) { return ::unlink(nativePath(path).c_str()) == 0; }

}  // namespace platform
