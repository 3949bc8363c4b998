#include "platform/transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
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

bool isTaken(const std::wstring& path) { return exists(path) || isLink(path); }

/// What a move made, by device and number. Its clean-up removes nothing else, for a folder that it finished is open to
/// whoever its source lets write into it, who may put there what the clean-up must not remove.
using Made = std::set<std::pair<dev_t, ino_t>>;

std::pair<dev_t, ino_t> identityOf(const struct stat& status) { return {status.st_dev, status.st_ino}; }

/// The open folder `folder` as a path, which leads to it whatever is later renamed or put in its place.
std::wstring pathOfOpen(int folder) { return L"\\proc\\self\\fd\\" + std::to_wstring(folder); }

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

bool copyFile(const std::wstring& from, const std::wstring& to, Owners owners) {
    // Asked first, for a pipe would not open until someone writes into it.
    const auto found = fileStatus(from);
    if (!found || !isRegularFile(*found) || isSameFile(from, to)) return false;
    const Descriptor source = openFile(from, {.read = true});
    struct stat status;
    if (!source || ::fstat(source.get(), &status) != 0) return false;

    StagedFile staged(to);
    Descriptor copy = openFile(staged.path(), {.write = true, .fresh = true, .permissions = whileWritten(status, 0)});
    if (!copy || !copyBytes(source.get(), copy.get())) return false;
    const timespec times[] = {status.st_atim, status.st_mtim};
    ::futimens(copy.get(), times);
    giveAttributes(copy.get(), status, owners);
    return staged.commit(std::move(copy));
}

bool copyLink(const std::wstring& from, const std::wstring& to, Owners owners) {
    if (isTaken(to) && !removeFile(to)) return false;
    std::error_code error;
    std::filesystem::copy_symlink(nativePath(from), nativePath(to), error);
    if (error) return false;
    struct stat status;
    if (owners == Owners::kept && ::lstat(nativePath(from).c_str(), &status) == 0) {
        const Descriptor link(::open(nativePath(to).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (link) giveOwnership(link.get(), {.owner = status.st_uid, .group = status.st_gid, .permissions = 0});
    }
    return true;
}

bool copyEntries(const std::wstring& from, const std::wstring& to, const std::wstring& source, Owners owners,
                 Made& made);

/// Lets the removal of a failed move's copy remove only what the move made, giving each folder what its maker needs to
/// empty it, whatever that folder allows.
MayRemove madeBy(const Made& made) {
    return [&made](const struct stat& entry, int folder) {
        if (!made.contains(identityOf(entry))) return false;
        // A folder that its maker may not read opens only as a name, which fchmod does not take; the descriptor's
        // entry under /proc leads to that very folder. A drive that keeps no modes refuses, and needs none.
        if (folder >= 0) std::ignore = ::chmod(nativePath(pathOfOpen(folder)).c_str(), S_IRWXU);
        return true;
    };
}

/// A folder that is there already keeps what it allows; one that is made ends as its source. Only a copy fills a
/// folder that it did not make. What a made folder holds is written through its descriptor, so that no one who may
/// write its parent can lead it elsewhere.
bool copyFolder(const std::wstring& from, const std::wstring& to, const std::wstring& source, Owners owners,
                Made& made) {
    struct stat status;
    if (isLink(to) || ::stat(nativePath(from).c_str(), &status) != 0) return false;
    // Its maker writes its entries into it, even where its source does not let its owner do so, and until they are
    // written no one else may add any.
    constexpr unsigned kMakersNeed = S_IRWXU;
    constexpr unsigned kOthersWrite = S_IWGRP | S_IWOTH;
    if (::mkdir(nativePath(to).c_str(), whileWritten(status, kMakersNeed) & ~kOthersWrite) != 0) {
        return errno == EEXIST && !isMove(owners) && copyEntries(from, to, source, owners, made);
    }
    const Descriptor folder = openFolder(to);
    struct stat madeStatus;
    if (folder && ::fstat(folder.get(), &madeStatus) == 0) made.insert(identityOf(madeStatus));
    if (folder && copyEntries(from, pathOfOpen(folder.get()), source, owners, made)) {
        giveAttributes(folder.get(), status, owners);
        return true;
    }
    if (isMove(owners)) std::ignore = folder ? removeOpenTree(folder.get(), to, madeBy(made)) : removeEmptyFolder(to);
    return false;
}

/// `source` is what is being copied as a whole. Nothing is written into it, which would replace files not yet read.
bool copyEntry(const std::wstring& from, const std::wstring& to, const std::wstring& source, Owners owners,
               Made& made) {
    if (!isLink(from) && isFolder(from)) return copyFolder(from, to, source, owners, made);
    const bool copied = isLink(from) ? copyLink(from, to, owners) : copyFile(from, to, owners);
    // Inside the copy, it is made in a folder that no one else may write until its entries are written, so its name
    // is still its own.
    struct stat status;
    if (copied && isMove(owners) && ::lstat(nativePath(to).c_str(), &status) == 0) made.insert(identityOf(status));
    return copied;
}

bool copyEntries(const std::wstring& from, const std::wstring& to, const std::wstring& source, Owners owners,
                 Made& made) {
    const auto names = listFolder(from);
    if (!names || !isFolder(to) || isSameFile(to, source)) return false;
    return std::ranges::all_of(*names, [&](const std::wstring& name) {
        return copyEntry(from + L'\\' + name, to + L'\\' + name, source, owners, made);
    });
}

bool removeEntry(const std::wstring& path) { return isFolder(path) ? removeTree(path) : removeFile(path); }

MoveOutcome moveToAnotherDrive(const std::wstring& from, const std::wstring& to) {
    if (isFolder(to) || !isFolder(folderPrefix(withoutTrailingSeparators(to)) + L".")) return MoveOutcome::failed;
    // What a copy that fails made is removed again where it was made.
    Made made;
    if (!copyEntry(from, to, from, Owners::kept, made)) return MoveOutcome::failed;
    return removeEntry(from) ? MoveOutcome::moved : MoveOutcome::copied;
}

MoveOutcome renameOrCopy(const std::wstring& from, const std::wstring& to) {
    if (std::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0) return MoveOutcome::moved;
    return errno == EXDEV ? moveToAnotherDrive(from, to) : MoveOutcome::failed;
}

}  // namespace

bool copyFile(const std::wstring& from, const std::wstring& to) { return copyFile(from, to, Owners::caller); }

bool linkOrCopyFile(const std::wstring& from, const std::wstring& to) {
    return ::link(nativePath(from).c_str(), nativePath(to).c_str()) == 0 || copyFile(from, to);
}

bool copyFolderContents(const std::wstring& from, const std::wstring& to) {
    Made made;
    return copyEntries(from, to, from, Owners::caller, made);
}

MoveOutcome moveToNewName(const std::wstring& from, const std::wstring& to) {
    const std::string source = nativePath(from);
    const std::string target = nativePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return MoveOutcome::moved;
    }
    // Another drive, or a file system that cannot look and rename in one step.
    if ((errno != EXDEV && errno != EINVAL) || isTaken(to)) return MoveOutcome::failed;
    return renameOrCopy(from, to);
}

bool moveWithoutReplace(const std::wstring& from, const std::wstring& to) {
    return moveToNewName(from, to) == MoveOutcome::moved;
}

bool moveAndReplace(const std::wstring& from, const std::wstring& to) {
    return renameOrCopy(from, to) == MoveOutcome::moved;
}

}  // namespace platform
