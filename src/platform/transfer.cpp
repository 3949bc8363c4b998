#include "platform/transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "platform/stagedfile.h"

namespace platform {
namespace {

/// Whose copies are: the caller's, or for a move their sources' owner's and group's, where the system allows it.
enum class Owners { caller, kept };

/// Only a move keeps owners. It makes a tree that did not exist, and removes what it made when it fails.
constexpr bool isMove(Owners owners) { return owners == Owners::kept; }

/// What becomes of what is there already at the name of a copy: a folder there takes what the source folder holds, and
/// a file there is replaced; or the copy fails.
enum class Taken { used, refused };

/// One copy or move of a tree.
struct Walk {
    Owners owners;
    /// What is copied as a whole. Nothing is written into it, which would replace files not yet read.
    FileIdentity source = {};
    /// What a move made. Its clean-up removes nothing else, for a folder that it finished is open to whoever its
    /// source lets write into it, who may put there what the clean-up must not remove.
    std::set<FileIdentity> made = {};
    /// What a move copied of its source, which alone it then removes there.
    std::set<FileIdentity> copied = {};
};

/// An entry of an open folder. All below the caller's own paths is reached through the folders held open, so that
/// nothing that is renamed or put in their place on the way leads a copy elsewhere.
struct Entry {
    int folder;
    std::string name;
};

/// The entry of `path` in its folder, which is held open through links, as the caller's own paths are followed.
struct HeldEntry {
    Descriptor folder;
    std::string name;

    Entry entry() const { return {folder.get(), name}; }
    explicit operator bool() const { return folder && !name.empty(); }
};

HeldEntry holdEntry(const std::wstring& path) {
    const std::wstring_view name = withoutTrailingSeparators(path);
    const std::wstring folder = folderPrefix(name);
    return {openLinkedFolder(folder + L"."), nativePath(name.substr(folder.size()))};
}

bool copyBytes(int from, int to) {
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const long long count = readSome(from, buffer.data(), buffer.size());
        if (count <= 0) return count == 0;
        if (!writeAll(to, buffer.data(), count)) return false;
    }
}

/// The sticky bit of a folder, without which anyone who may write into it could remove what is not theirs.
unsigned stickyFolderBit(const struct stat& source) { return S_ISDIR(source.st_mode) ? source.st_mode & S_ISVTX : 0; }

/// What a copy allows while it is written, in whatever group it is made: no more than its source, and what its maker
/// needs to finish it.
unsigned whileWritten(const struct stat& source, unsigned makersNeed) {
    return withGroupAsOthers(source.st_mode) | stickyFolderBit(source) | makersNeed;
}

/// Gives the open copy `to` its source's permissions, and with `Owners::kept` also its owner and group, as far as
/// the system and the file system of `to` allow them. A copy that the caller keeps, keeps no set-id bit.
void giveAttributes(int to, const struct stat& source, Owners owners) {
    const unsigned permissions =
        owners == Owners::kept ? source.st_mode & 07777 : (source.st_mode & 0777) | stickyFolderBit(source);
    if (owners == Owners::kept) {
        giveOwnership(to, {.owner = source.st_uid, .group = source.st_gid, .permissions = permissions});
    } else {
        ::fchmod(to, permissions);
    }
}

/// Copies the open regular file `source` to the entry `to`.
bool copyOpenFile(int source, const Entry& to, Taken taken, Walk& walk) {
    struct stat status, there;
    if (::fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    if (::fstatat(to.folder, to.name.c_str(), &there, 0) == 0 && identityOf(there) == identityOf(status)) return false;

    StagedFile staged(to.folder, to.name);
    Descriptor copy = staged.create(whileWritten(status, 0));
    if (!copy || !copyBytes(source, copy.get())) return false;
    const timespec times[] = {status.st_atim, status.st_mtim};
    ::futimens(copy.get(), times);
    giveAttributes(copy.get(), status, walk.owners);
    struct stat made;
    if (::fstat(copy.get(), &made) != 0) return false;
    if (isMove(walk.owners)) walk.made.insert(identityOf(made));
    return taken == Taken::used ? staged.commit(std::move(copy)) : staged.commitAsNew(std::move(copy));
}

/// Whether the open `fd` is what `seen` was looked up as: what is there may have changed since the look.
bool isWhatWasSeen(int fd, const struct stat& seen) {
    struct stat open;
    return ::fstat(fd, &open) == 0 && identityOf(open) == identityOf(seen);
}

/// Opened without waiting for the other end of a pipe, and never through a link.
bool copyFile(const Entry& from, const struct stat& seen, const Entry& to, Taken taken, Walk& walk) {
    const Descriptor source(TEMP_FAILURE_RETRY(
        ::openat(from.folder, from.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)));
    return source && isWhatWasSeen(source.get(), seen) && copyOpenFile(source.get(), to, taken, walk);
}

bool copyLink(const Entry& from, const struct stat& link, const Entry& to, Taken taken, Walk& walk) {
    const Descriptor source = openNameIn(from.folder, from.name);
    if (!source || !isWhatWasSeen(source.get(), link)) return false;
    std::string target(link.st_size + 1, '\0');
    const ssize_t length = ::readlinkat(source.get(), "", target.data(), target.size());
    // One that grew in between is no longer the link that was looked at.
    if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return false;
    target.resize(length);
    if (taken == Taken::used && ::unlinkat(to.folder, to.name.c_str(), 0) != 0 && errno != ENOENT) return false;
    if (::symlinkat(target.c_str(), to.folder, to.name.c_str()) != 0) return false;
    if (!isMove(walk.owners)) return true;
    // Known without a descriptor, which may be wanting, so that a failed move's clean-up still finds it.
    struct stat status;
    if (::fstatat(to.folder, to.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode)) {
        return false;
    }
    walk.made.insert(identityOf(status));
    const Descriptor made = openNameIn(to.folder, to.name);
    if (made && isEntryOf(to.folder, to.name, made.get())) {
        giveOwnership(made.get(), {.owner = link.st_uid, .group = link.st_gid, .permissions = 0});
    }
    return true;
}

bool copyEntries(int from, int to, Walk& walk);

/// Lets the removal of a failed move's copy remove only what the move made, giving each folder what its maker needs to
/// empty it, whatever that folder allows.
MayRemove madeBy(const std::set<FileIdentity>& made) {
    return [&made](const struct stat& entry, int folder) {
        if (!made.contains(identityOf(entry))) return false;
        // A drive that keeps no modes refuses, and needs none.
        if (folder >= 0) std::ignore = setPermissions(folder, S_IRWXU);
        return true;
    };
}

/// Copies the open folder `source` to the entry `to`. A folder that is there already keeps what it allows; one that is
/// made ends as its source, and until its entries are written no one else may add any.
bool copyOpenFolder(int source, const Entry& to, Taken taken, Walk& walk) {
    struct stat status;
    if (::fstat(source, &status) != 0) return false;
    // Its maker writes its entries into it, even where its source does not let its owner do so.
    constexpr unsigned kMakersNeed = S_IRWXU;
    constexpr unsigned kOthersWrite = S_IWGRP | S_IWOTH;
    // The descriptor that the folder will take is set aside before it is made: one that could then not be opened
    // could not be told from someone else's, and so would stay.
    Descriptor room(::fcntl(to.folder, F_DUPFD_CLOEXEC, 0));
    if (!room) return false;
    const unsigned permissions = whileWritten(status, kMakersNeed) & ~kOthersWrite;
    const bool madeIt = ::mkdirat(to.folder, to.name.c_str(), permissions) == 0;
    const int error = errno;
    room.close();
    if (!madeIt) {
        if (error != EEXIST || taken == Taken::refused) return false;
        const Descriptor there = openFolderIn(to.folder, to.name);
        return there && copyEntries(source, there.get(), walk);
    }
    // Whoever may write the folder of `to` may have put a folder of their own at its name in between, or an empty one
    // of the caller's that lets them in, which is not the copy's to fill, nor to remove.
    const Descriptor made = openFolderIn(to.folder, to.name);
    struct stat madeStatus;
    if (!made || !isNewFolderOfCaller(made.get(), permissions) || ::fstat(made.get(), &madeStatus) != 0) return false;
    if (isMove(walk.owners)) walk.made.insert(identityOf(madeStatus));
    if (copyEntries(source, made.get(), walk)) {
        giveAttributes(made.get(), status, walk.owners);
        // A move is done only where its folder still has its name.
        if (!isMove(walk.owners) || isEntryOf(to.folder, to.name, made.get())) return true;
    }
    if (isMove(walk.owners)) std::ignore = removeOpenTree(to.folder, to.name, made.get(), madeBy(walk.made));
    return false;
}

/// A move fills no folder that it did not make. A pipe or a device is never opened, for that alone may act on it: it
/// can let a writer that waits on a pipe go on into nothing, or start a device.
bool copyEntry(const Entry& from, const Entry& to, Taken taken, Walk& walk) {
    struct stat status;
    if (::fstatat(from.folder, from.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    bool copied = false;
    if (S_ISLNK(status.st_mode)) {
        copied = copyLink(from, status, to, taken, walk);
    } else if (S_ISREG(status.st_mode)) {
        copied = copyFile(from, status, to, taken, walk);
    } else if (S_ISDIR(status.st_mode)) {
        const Descriptor source = openFolderIn(from.folder, from.name);
        copied = source && isWhatWasSeen(source.get(), status) &&
                 copyOpenFolder(source.get(), to, isMove(walk.owners) ? Taken::refused : taken, walk);
    }
    if (copied && isMove(walk.owners)) walk.copied.insert(identityOf(status));
    return copied;
}

bool copyEntries(int from, int to, Walk& walk) {
    struct stat status;
    if (::fstat(to, &status) != 0 || identityOf(status) == walk.source) return false;
    const auto names = listOpenFolder(from);
    // Inside a move, all is made anew: nothing that someone else makes in its way is replaced.
    const Taken taken = isMove(walk.owners) ? Taken::refused : Taken::used;
    return names && std::ranges::all_of(*names, [&](const std::string& name) {
               return copyEntry({from, name}, {to, name}, taken, walk);
           });
}

/// Removes the source of a whole move, but of what is in it only what the move copied: whoever may write into a folder
/// of it may have put there what is then in no copy.
bool removeCopied(const Entry& source, const Walk& walk) {
    struct stat status;
    if (::fstatat(source.folder, source.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !walk.copied.contains(identityOf(status))) {
        return false;
    }
    if (!S_ISDIR(status.st_mode)) return ::unlinkat(source.folder, source.name.c_str(), 0) == 0;
    const Descriptor folder = openFolderIn(source.folder, source.name);
    return folder && removeOpenTree(source.folder, source.name, folder.get(), [&walk](const struct stat& entry, int) {
               return walk.copied.contains(identityOf(entry));
           });
}

/// Removes the whole copy at `copy` as a failed one is removed: only what the move made, and nothing else that is
/// then at its name.
void removeCopy(const Entry& copy, const Walk& walk) {
    if (const Descriptor top = openFolderIn(copy.folder, copy.name)) {
        std::ignore = removeOpenTree(copy.folder, copy.name, top.get(), madeBy(walk.made));
        return;
    }
    const auto identity = identityOf(copy.folder, copy.name);
    if (identity && walk.made.contains(*identity)) std::ignore = ::unlinkat(copy.folder, copy.name.c_str(), 0);
}

/// `taken` tells what becomes of a file at `to`, and `placed` whether the whole copy may stay and its source go.
MoveOutcome moveToAnotherDrive(const std::wstring& from, const std::wstring& to, Taken taken, const Placed& placed) {
    const HeldEntry source = holdEntry(from), target = holdEntry(to);
    if (!source || !target) return MoveOutcome::failed;
    const auto sourceIdentity = identityOf(source.folder.get(), source.name);
    if (!sourceIdentity) return MoveOutcome::failed;
    // What a copy that fails made is removed again where it was made.
    Walk walk{.owners = Owners::kept, .source = *sourceIdentity};
    if (!copyEntry(source.entry(), target.entry(), taken, walk)) return MoveOutcome::failed;
    // Handed over only where the name still holds what the move made.
    const Descriptor copy = openNameIn(target.folder.get(), target.name);
    struct stat status;
    if (!copy || ::fstat(copy.get(), &status) != 0 || !walk.made.contains(identityOf(status)) || !placed(copy.get())) {
        removeCopy(target.entry(), walk);
        return MoveOutcome::failed;
    }
    return removeCopied(source.entry(), walk) ? MoveOutcome::moved : MoveOutcome::copied;
}

MoveOutcome renameOrCopy(const std::wstring& from, const std::wstring& to, Taken taken, const Placed& placed) {
    if (std::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0) return MoveOutcome::moved;
    return errno == EXDEV ? moveToAnotherDrive(from, to, taken, placed) : MoveOutcome::failed;
}

}  // namespace

bool copyFile(const std::wstring& from, const std::wstring& to) {
    const auto found = fileStatus(from);
    if (!found || !isRegularFile(*found)) return false;
    const Descriptor source(
        TEMP_FAILURE_RETRY(::open(nativePath(from).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)));
    const HeldEntry target = holdEntry(to);
    Walk walk{.owners = Owners::caller};
    return source && target && copyOpenFile(source.get(), target.entry(), Taken::used, walk);
}

bool linkOrCopyFile(const std::wstring& from, const std::wstring& to) {
    return ::link(nativePath(from).c_str(), nativePath(to).c_str()) == 0 || copyFile(from, to);
}

bool copyFolderContents(const std::wstring& from, const std::wstring& to) {
    const Descriptor source = openLinkedFolder(from), target = openLinkedFolder(to);
    struct stat status;
    if (!source || !target || ::fstat(source.get(), &status) != 0) return false;
    Walk walk{.owners = Owners::caller, .source = identityOf(status)};
    return copyEntries(source.get(), target.get(), walk);
}

bool copyFolderToNewName(const std::wstring& from, const std::wstring& to) {
    const Descriptor source = openLinkedFolder(from);
    const HeldEntry target = holdEntry(to);
    struct stat status;
    if (!source || !target || ::fstat(source.get(), &status) != 0) return false;
    Walk walk{.owners = Owners::caller, .source = identityOf(status)};
    return copyOpenFolder(source.get(), target.entry(), Taken::refused, walk);
}

MoveOutcome moveToNewName(const std::wstring& from, const std::wstring& to, const Placed& placed) {
    const std::string source = nativePath(from);
    const std::string target = nativePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return MoveOutcome::moved;
    }
    // Another drive, or a file system that cannot look and rename in one step.
    if ((errno != EXDEV && errno != EINVAL) || identityOf(to)) return MoveOutcome::failed;
    return renameOrCopy(from, to, Taken::refused, placed);
}

bool moveWithoutReplace(const std::wstring& from, const std::wstring& to) {
    return moveToNewName(from, to) == MoveOutcome::moved;
}

bool moveAndReplace(const std::wstring& from, const std::wstring& to) {
    return renameOrCopy(from, to, Taken::used, [](int) { return true; }) == MoveOutcome::moved;
}

ExchangeOutcome exchange(const std::wstring& first, const std::wstring& second) {
    if (::renameat2(AT_FDCWD, nativePath(first).c_str(), AT_FDCWD, nativePath(second).c_str(), RENAME_EXCHANGE) == 0) {
        return ExchangeOutcome::exchanged;
    }
    // EINVAL from a file system that cannot swap names at all, such as NFS; EXDEV from one that cannot swap these,
    // as a union of layers, which renames a folder of a lower layer only by copying it.
    return errno == EINVAL || errno == EXDEV ? ExchangeOutcome::unsupported : ExchangeOutcome::failed;
}

}  // namespace platform
