#include "quarn/file/drives.h"

#include <algorithm>
#include <iterator>

#include "platform/volume.h"
#include "quarn/text/codepage.h"

namespace quarn {

int getDriveList(std::list<tagDRIVE_INFO_T>* pDrives) {
    if (!pDrives) return -1;
    pDrives->clear();
    const auto volumes = platform::listVolumes();
    if (!volumes) return -2;
    for (const platform::Volume& volume : *volumes) {
        pDrives->push_back({.sRoot = wstring2string(volume.root),
                            .sVolumeName = volume.label,
                            .sFileSystemName = volume.fileSystem,
                            .nDriveType = static_cast<std::int32_t>(volume.kind),
                            .nSerialNumber = volume.serialNumber,
                            .nMaxComponentLength = volume.maxNameLength,
                            .nFileSystemFlags = volume.flags,
                            .nTotalBytes = volume.totalBytes,
                            .nTotalFreeBytes = volume.freeBytes});
    }
    return static_cast<int>(pDrives->size());
}

int getDriveList(std::vector<tagDRIVE_INFO_T>* pDrives) {
    if (!pDrives) return -1;
    pDrives->clear();
    std::list<tagDRIVE_INFO_T> all;
    getDriveList(&all);
    std::ranges::copy_if(all, std::back_inserter(*pDrives), [](const auto& drive) { return drive.nTotalBytes > 0; });
    return static_cast<int>(pDrives->size());
}

std::string getDriveTypeName(int nDriveType) {
    constexpr const char* kNames[] = {"UNKNOWN-DISK", "INVALID-DISK", "REMOVABLE-DISK", "LOCAL-DISK",
                                      "NETWORK-DISK", "CD-ROM",       "RAM-DISK"};
    return nDriveType >= 0 && nDriveType < std::ssize(kNames) ? kNames[nDriveType] : "";
}

}  // namespace quarn
