#include <cstdint>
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

    // A move can fail halfway, above all to another drive, so the old destination is only put aside until it is done.
    const std::wstring aside = platform::spareNameBeside(to);
    // Whoever may write the folder of `to` may put something else at the spare name; only the old destination goes.
    const platform::Descriptor old = platform::openFolder(to);
    if (!IsDirectory(to) || !platform::moveWithoutReplace(to, aside)) return false;
    const platform::MoveOutcome outcome = platform::moveToNewName(from, to);
    // A whole copy takes the old destination's place also where its source could not be removed.
    if (outcome == platform::MoveOutcome::failed) {
        std::ignore = platform::moveWithoutReplace(aside, to);
    } else {
        // A link to a folder has no folder of its own to remove; only the link goes, and never a folder put in its
        // place.
        std::ignore = old ? platform::removeOpenTree(old.get(), aside) : platform::removeFile(aside);
    }
    return outcome == platform::MoveOutcome::moved;
}

}  // namespace ApiWrap
