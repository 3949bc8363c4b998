#include "core/varneltcore.h"

#include <optional>

#include "package/osfpacker.h"
#include "package/scratch.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "platform/stagedfile.h"
#include "platform/transfer.h"

namespace {

constexpr int kOsf3Failed = -5;
constexpr int kOsf2Failed = -6;

/// Whether making the folders of `path` would also make a missing scratch folder, as with "Temp/../out".
bool wouldMakeScratchFolder(std::wstring_view path) {
    if (platform::isFolder(scratch::kFolder)) return false;
    for (std::size_t end = 1; end < path.size(); ++end) {
        if (platform::isSeparator(path[end]) && platform::isWithin(path.substr(0, end), scratch::kFolder)) return true;
    }
    return false;
}

/// Two files cannot be replaced in one step, so the earlier ".osf2" is kept at hand until both are in place.
int commitBoth(platform::StagedFile& osf2, platform::StagedFile& osf3) {
    platform::StagedFile earlier(osf2.target());
    // What is kept may be a link, one that leads nowhere too, or a file that its owner may not read: it is put back
    // unopened, and only while its name still holds it.
    std::optional<platform::FileIdentity> kept;
    if (platform::identityOf(osf2.target())) {
        if (!platform::linkOrCopyFile(osf2.target(), earlier.path())) return kOsf2Failed;
        kept = platform::identityOf(earlier.path());
        if (!kept) return kOsf2Failed;
    }
    if (!osf2.commit()) return kOsf2Failed;
    if (osf3.commit()) return 0;

    if (kept) {
        earlier.commit(*kept);
    } else {
        platform::removeFile(osf2.target());
    }
    return kOsf3Failed;
}

}  // namespace

int CVarneltCore::makeLogoFile(const std::wstring& sFilePath) {
    platform::StagedFile osf2(sFilePath + L".osf2");
    platform::StagedFile osf3(sFilePath + L".osf3");
    // There the packages would be removed with the scratch folder.
    if (platform::isWithin(osf3.path(), scratch::kFolder)) return -1;
    // There is nothing to pack, and empty packages must not replace good ones.
    if (wouldMakeScratchFolder(osf3.path())) return kOsf3Failed;

    // Without a default unit, a logo that lies there was left by another job.
    std::map<std::wstring, std::wstring> zipSources;
    if (!m_sOsf2EntryName.empty()) zipSources[scratch::kOsf2Logo] = m_sOsf2EntryName;

    COsfPacker packer;
    if (packer.packOsf2(osf2.path(), zipSources) < 0) return kOsf2Failed;
    const int packed =
        packer.packOsf3(osf3.path(), scratch::kFolder, m_sDefaultBoard, m_sDefaultResolution, m_vecResoInfo);
    if (packed < 0) return packed;
    if (const int code = commitBoth(osf2, osf3); code < 0) return code;

    deleteTempDir();
    platform::removeFile(scratch::kOsf2Logo);
    return 0;
}
