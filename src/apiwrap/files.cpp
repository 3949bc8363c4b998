#include <cstdint>
#include <optional>
#include <tuple>

#include "apiwrap/apiwrap.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "platform/stagedfile.h"
#include "platform/transfer.h"
#include "platform/volume.h"

namespace ApiWrap {
namespace {

/// Empty for the root, which is never copied, moved or replaced.
std::wstring folderName(const std::wstring& path) { return RemoveTrailingSlash(GetFullPathNameW(path)); }

/// Gives `made`, at `spare`, the name `to` of the old destination `old` in one step, so that `to` is never free; a
/// file system that cannot exchange two names has the old destination put aside for a moment. Returns the name that
/// the old destination then has, or nothing, with the old destination left at `to` where it can be.
std::optional<std::wstring> putInPlace(int made, const std::wstring& spare, int old, const std::wstring& to) {
    switch (platform::exchange(spare, to)) {
        case platform::ExchangeOutcome::exchanged:
            if (platform::isNameOf(to, made)) return spare;
            // What was put at the spare name in between goes back there.
            if (platform::isNameOf(spare, old)) std::ignore = platform::exchange(spare, to);
            return std::nullopt;
        case platform::ExchangeOutcome::unsupported: break;
        case platform::ExchangeOutcome::failed: return std::nullopt;
    }
    const std::wstring aside = platform::spareNameBeside(to);
    if (!platform::moveWithoutReplace(to, aside)) return std::nullopt;
    if (platform::isNameOf(spare, made) && platform::moveWithoutReplace(spare, to)) return aside;
    std::ignore = platform::moveWithoutReplace(aside, to);
    return std::nullopt;
}

/// Removes the old destination `old`, whose name is now `name`: a folder with all that it holds, or of a link to one
/// only the link. Whatever else is then at `name` stays.
bool removeOld(int old, const std::wstring& name) {
    const auto status = platform::fileStatus(old);
    if (status && platform::isFolder(*status)) return platform::removeOpenTree(old, name);
    return platform::isNameOf(name, old) && platform::removeFile(name);
}

}  // namespace

bool IsPathExists(const std::wstring& path) { return platform::exists(path); }
bool IsDirectory(const std::wstring& path) { return platform::isFolder(path); }

bool IsSameDrive(const std::wstring& first, const std::wstring& second) {
    const auto firstDevice = platform::deviceOf(first);
    const auto secondDevice = platform::deviceOf(second);
    return !firstDevice || !secondDevice || firstDevice == secondDevice;
}

int GetFileSize(const wchar_t* path, unsigned long* size) {
    if (!path || !size) return -1;
    const auto status = platform::fileStatus(path);
    if (!status) return -2;
    *size = static_cast<std::uint32_t>(status->st_size);
    return 0;
}

int CreateFolder(std::wstring path) { return platform::makeFolders(path) ? 1 : 0; }
bool DeleteFolder(const std::wstring& path) { return platform::removeTree(path); }

bool CopyFolder(const std::wstring& src, const std::wstring& dst, bool bOverwrite) {
    const std::wstring from = folderName(src);
    const std::wstring to = folderName(dst);
    if (!IsDirectory(from) || platform::isWithin(to, from)) return false;
    if (IsPathExists(to)) return bOverwrite && platform::copyFolderContents(from, to);
    return platform::makeParentFolders(to) && platform::copyFolderToNewName(from, to);
}

bool MoveFolder(const std::wstring& src, const std::wstring& dst) {
    const std::wstring from = folderName(src);
    const std::wstring to = folderName(dst);
    if (!IsPathExists(from) || platform::isWithin(to, from) || platform::isWithin(from, to)) return false;
    if (!IsPathExists(to)) return platform::makeParentFolders(to) && platform::moveWithoutReplace(from, to);

    // `to` keeps its name throughout: the new tree is made beside it under a spare name and takes its place in one
    // step. Whoever may write the folder of `to` may rename what is at the spare name or put something else there,
    // which stays theirs: only what the move made takes the place of `to`, and only the old destination is removed.
    const platform::Descriptor old = platform::openName(to);
    const platform::Descriptor source = platform::openName(from);
    if (!old || !source || !IsDirectory(to)) return false;
    const std::wstring spare = platform::spareNameBeside(to);
    std::optional<std::wstring> oldName;
    // A copy to another drive takes the place of `to` before its source is removed, so that a copy that cannot take
    // it is removed again and leaves its source as it was.
    const auto placeCopy = [&](int copy) {
        oldName = putInPlace(copy, spare, old.get(), to);
        return oldName.has_value();
    };
    const platform::MoveOutcome outcome = platform::moveToNewName(from, spare, placeCopy);
    if (outcome == platform::MoveOutcome::failed) return false;
    if (!oldName) {
        // Renamed, so the spare name holds the source until someone else renames it.
        if (!platform::isNameOf(spare, source.get())) return false;
        oldName = putInPlace(source.get(), spare, old.get(), to);
        if (!oldName) {
            if (platform::isNameOf(spare, source.get())) std::ignore = platform::moveWithoutReplace(spare, from);
            return false;
        }
    }
    std::ignore = removeOld(old.get(), *oldName);
    return outcome == platform::MoveOutcome::moved;
}

}  // namespace ApiWrap
