#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"

namespace platform {

bool isFolder(std::wstring_view path);
/// Whether `path` could be made the current folder.
bool canEnter(std::wstring_view path);
/// Makes `path` the current folder. False leaves the current folder as it was.
bool enterFolder(std::wstring_view path);

/// Makes every missing level of `path`. When one cannot be made, those before it stay.
bool makeFolders(std::wstring_view path);
/// Makes the folder that is to hold the file `path`; a bare name needs none.
bool makeParentFolders(std::wstring_view path);

/// The names in a folder, without "." and "..", in name order with letters compared without case.
std::optional<std::vector<std::wstring>> listFolder(std::wstring_view path);

/// `listFolder` of the open folder `folder`, with the names as the system gives them.
std::optional<std::vector<std::string>> listOpenFolder(int folder);

/// Removes a folder that holds nothing; never a link.
bool removeEmptyFolder(std::wstring_view path);
/// Removes a folder with all that it holds, and stops at the first failure. Links are removed and never entered,
/// also when `path` itself is one.
bool removeTree(std::wstring_view path);

/// The folder that is the entry `name` of the open folder `folder` itself, never one that a link there leads to, held
/// open for reading so that what is later done to it reaches it whatever is then renamed or put in its place. No
/// descriptor where the entry is no such folder.
Descriptor openFolderIn(int folder, const std::string& name);
/// The folder that `path` leads to, through links as the caller's own paths are followed. No descriptor where it
/// leads to no folder.
Descriptor openLinkedFolder(std::wstring_view path);

/// Whether the open folder `folder` holds nothing, is the caller's and lets no one in that `permissions` keep out, as
/// one that the caller has just made with them is. Only then can no one else put anything into it. On a drive that
/// keeps no owners or modes, all that the caller makes shows the drive's, as a file that is made in `folder` for a
/// moment then tells.
bool isNewFolderOfCaller(int folder, unsigned permissions);

/// Whether the removal of what an open folder holds may remove `entry`, asked before a folder is emptied and before
/// anything else is removed. `folder` is the descriptor of a folder, and -1 for anything else.
using MayRemove = std::function<bool(const struct stat& entry, int folder)>;

/// Removes all that the open folder `folder` holds, and stops at the first failure. Each folder in it is opened from
/// its parent, never through a link. `mayRemove` is asked of `folder` first and then of each entry; where it answers
/// false, the removal fails there.
bool emptyOpenFolder(int folder, const MayRemove& mayRemove);

/// Removes the open folder `folder` with all that it holds, as `emptyOpenFolder` does, and then its name `path` where
/// that still names it. Whatever else is then at `path` stays, and the removal fails.
bool removeOpenTree(
    int folder, std::wstring_view path, const MayRemove& mayRemove = [](const struct stat&, int) { return true; });
/// `removeOpenTree` of the open folder `folder` whose name is the entry `name` of the open folder `parent`.
bool removeOpenTree(int parent, const std::string& name, int folder, const MayRemove& mayRemove);

/// Makes a folder the current one for as long as the object lives.
class FolderVisit {
public:
    explicit FolderVisit(std::wstring_view path);
    FolderVisit(const FolderVisit&) = delete;
    FolderVisit& operator=(const FolderVisit&) = delete;
    ~FolderVisit();

    /// False when the folder could not be entered; nothing has changed then.
    explicit operator bool() const { return static_cast<bool>(m_previous); }

private:
    Descriptor m_previous;
};

}  // namespace platform
