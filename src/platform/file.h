// Single files. Links are followed unless a function says otherwise.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/records.h"

namespace platform {

/// What a new file allows, less the umask, unless its maker asks for less.
inline constexpr unsigned kNewFilePermissions = 0666;

struct OpenMode {
    bool read = false;
    bool write = false;     ///< Also creates a missing file.
    bool truncate = false;  ///< With `write`: empties the file.
    bool fresh = false;     ///< With `write`: fails when the name is taken.
    /// With `write`: first removes a file or a link of that name, never a folder, and then creates the file as
    /// `fresh` does. So the file is never one that a link leads to, even a link that appears in between.
    bool replace = false;
    /// Opens only a regular file of the caller's that is there already and has no other name, never through a link,
    /// and without waiting for the other end of a pipe; neither creates nor empties one. Anything else gives no
    /// descriptor.
    bool own = false;
    /// With `write`: what a file that is created allows, less the umask.
    unsigned permissions = kNewFilePermissions;
};

/// No descriptor when the file does not open or is a folder; `errno` then says why.
Descriptor openFile(std::wstring_view path, OpenMode mode);
/// Whether `openFile` of `path`, which has just given no descriptor, failed for a reason other than what stands at
/// `path`, such as a want of descriptors or memory, or a folder on the way that refuses. False when nothing stands
/// there, or when what stands there was refused for what it is. Call it before anything else can change `errno`.
bool openFailedForNow(std::wstring_view path);

struct StreamCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<std::FILE, StreamCloser>;

/// `openFile` as a C stream.
Stream openStream(std::wstring_view path, OpenMode mode);

/// Returns the number of bytes read, 0 at the end of the file, or -1.
long long readSome(int fd, void* buffer, std::size_t size);
/// False when the file ends or a read fails before `size` bytes.
bool readAll(int fd, void* buffer, std::size_t size);
bool writeAll(int fd, const void* data, std::size_t size);
/// `writeAll` at `offset`, whatever the position of `fd`, which it leaves as it was.
bool writeAllAt(int fd, const void* data, std::size_t size, long long offset);

/// The text of one of the system's own files, such as those under "/proc", which tell no size.
std::optional<std::string> readSystemFile(const std::string& nativeName);

/// `origin` is `SEEK_SET`, `SEEK_CUR` or `SEEK_END`. Returns the position reached, or -1.
long long seekFile(int fd, long long offset, int origin);
bool resizeFile(int fd, long long size);
/// Drops what lies behind `end`. A file that is no longer than that, as a device or a pipe is, is not touched.
bool cutTail(int fd, long long end);

std::optional<struct _stat64> fileStatus(int fd);
std::optional<struct _stat64> fileStatus(std::wstring_view path);
constexpr bool isFolder(const struct _stat64& status) { return S_ISDIR(status.st_mode); }
constexpr bool isRegularFile(const struct _stat64& status) { return S_ISREG(status.st_mode); }

bool exists(std::wstring_view path);
/// Whether `path` itself is a symbolic link, with or without separators at its end.
bool isLink(std::wstring_view path);
/// Whether both paths lead to one existing file or folder.
bool isSameFile(std::wstring_view first, std::wstring_view second);
/// Whether the name `path` itself, not what a link there leads to, is the open file or folder `fd`.
bool isNameOf(std::wstring_view path, int fd);
/// `isNameOf` of the entry `name` of the open folder `folder`.
bool isEntryOf(int folder, const std::string& name, int fd);
/// The file, folder or link that the name `path` itself is, held as a name alone, so that it can be told (`isNameOf`),
/// and a folder emptied (`emptyOpenFolder`), whatever is later renamed or put at `path`. No descriptor where nothing
/// is there.
Descriptor openName(std::wstring_view path);
/// `openName` of the entry `name` of the open folder `folder`.
Descriptor openNameIn(int folder, const std::string& name);
/// Whether the open file, folder or link `fd` has no name left, as after its removal.
bool isRemoved(int fd);
bool canRead(std::wstring_view path);
/// The path of what `path` leads to through its links, or `path` itself when it leads nowhere.
std::wstring linkedPath(std::wstring_view path);

/// What tells a file, folder or link from every other while it exists.
struct FileIdentity {
    dev_t device;
    ino_t number;
    auto operator<=>(const FileIdentity&) const = default;
};
constexpr FileIdentity identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }
/// The identity of what the name `path` itself holds, not of what a link there leads to.
std::optional<FileIdentity> identityOf(std::wstring_view path);
/// `identityOf` of the entry `name` of the open folder `folder`.
std::optional<FileIdentity> identityOf(int folder, const std::string& name);

/// Whose a file is, and what it allows, which `fileStatus` does not tell.
struct Ownership {
    uid_t owner;
    gid_t group;
    unsigned permissions;  ///< The permission bits with the set-id and sticky bits (07777).
};
std::optional<Ownership> ownershipOf(std::wstring_view path);

/// What `permissions` may allow in a group other than the one they were meant for: no more than others have, and
/// neither set-id nor sticky bits.
constexpr unsigned withGroupAsOthers(unsigned permissions) {
    return (permissions & 0707) | (permissions & (permissions << 3) & 0070);
}

/// Gives the open file `fd` the owner and group of `ownership`, each where the system allows it: only root gives a
/// file away, and only a member of a group gives a file to it. Then it sets the permissions, less the set-user-id bit
/// where the owner was not given, and where the group was not given less the set-group-id bit and what the group
/// may do beyond others. A link, opened with O_PATH and O_NOFOLLOW, has no permissions of its own to set. Returns
/// whether the owner was given and the permissions set.
bool giveOwnership(int fd, const Ownership& ownership);

/// Sets the permission bits, with the set-id and sticky bits, of what `fd` is, also where it is open only as a name.
bool setPermissions(int fd, unsigned permissions);

struct FileTimes {
    /// `created` is the time of the last write where the file system keeps no other.
    std::timespec created, accessed, written;
};
std::optional<FileTimes> fileTimes(std::wstring_view path);

/// Removes a file or a link, never a folder.
bool removeFile(std::wstring_view path);

}  // namespace platform
