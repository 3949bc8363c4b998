// Copying and moving. A move to another drive is a copy followed by a removal; it makes what did not exist, never
// fills a folder that it did not make nor replaces anything inside it, and when it fails removes what it made,
// whatever that allows, and nothing else. What lies below the caller's paths is reached without following links,
// through the folders held open, and files are copied only from regular files, without waiting on a pipe.
#pragma once

#include <functional>
#include <string>

namespace platform {

/// Copies a regular file with its permissions, less the set-id bits, and its time of writing, over an existing one
/// but not over itself. The copy is the caller's.
/// The folder of `to` must exist. A failure leaves `to` as it was.
bool copyFile(const std::wstring& from, const std::wstring& to);

/// Gives a file a second name, or copies it where the file system has no such links.
bool linkOrCopyFile(const std::wstring& from, const std::wstring& to);

/// Copies what the folder `from` holds into the folder `to`, over files of the same name. Links stay links.
/// It stops at the first failure, and rather than write into `from`, which may lie inside `to`. A folder that it
/// makes ends with its source's permissions, one that is there already keeps its own; all it makes is the caller's.
bool copyFolderContents(const std::wstring& from, const std::wstring& to);

/// Copies the folder `from` to the new folder `to`, whose folder must exist, as `copyFolderContents` copies what it
/// holds. It fails where `to` exists. Until its entries are written no one else may write into it, and then it has
/// its source's permissions.
bool copyFolderToNewName(const std::wstring& from, const std::wstring& to);

/// Moves a file or folder. It fails when `to` exists, which then stays as it was. After a whole copy to another drive,
/// only what was copied is removed from `from`; where that cannot all be removed, or someone else put something into
/// `from` meanwhile, which stays, it fails with the copy at `to`. A copy that fails is removed again. What is copied
/// keeps all its permissions, and its owner and group where the system lets the caller give them; what the caller
/// may not give away is the caller's, without a set-user-id bit, and what may not be given its group gives the group
/// it is in no more than others, without a set-group-id bit.
bool moveWithoutReplace(const std::wstring& from, const std::wstring& to);

/// Moves a file or folder, over an existing file.
bool moveAndReplace(const std::wstring& from, const std::wstring& to);

/// What a move did.
enum class MoveOutcome {
    moved,
    /// Copied whole to another drive, where `from` could not be removed, or not all of it.
    copied,
    /// Nothing is moved, and `to` is as it was, unless someone else put into the copy what its removal leaves.
    failed,
};

/// Whether a whole copy may stay, given the copy held open as a name.
using Placed = std::function<bool(int copy)>;

/// Moves a file or folder as `moveWithoutReplace` does, and tells what it did. A move to another drive calls `placed`
/// once its copy at `to` is whole, with that copy held open, and removes `from` only where `placed` returns true; else
/// it removes the copy as a failed copy is removed, and fails. A rename does not call it.
MoveOutcome moveToNewName(
    const std::wstring& from, const std::wstring& to, const Placed& placed = [](int) { return true; });

/// What an exchange did.
enum class ExchangeOutcome {
    exchanged,
    /// The file system cannot swap these two names in one step. Nothing has changed.
    unsupported,
    /// Nothing has changed.
    failed,
};

/// Swaps the names of two files or folders on one drive in one step, so that neither name is ever free. Links are
/// not followed.
ExchangeOutcome exchange(const std::wstring& first, const std::wstring& second);

}  // namespace platform
