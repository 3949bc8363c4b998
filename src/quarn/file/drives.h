// Drives are the mounted file systems.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace quarn {

/// What cannot be read is empty or 0.
struct tagDRIVE_INFO_T {
    std::string sRoot;  ///< The mount point, with '\' at its end.
    std::string sVolumeName;
    std::string sFileSystemName;
    std::int32_t nDriveType = 0;  ///< See `getDriveTypeName`.
    std::uint32_t nSerialNumber = 0;
    std::uint32_t nMaxComponentLength = 0;
    std::uint32_t nFileSystemFlags = 0;
    std::int64_t nTotalBytes = 0;
    std::int64_t nTotalFreeBytes = 0;
};

/// All drives. Returns their number, -1 for a null list, -2 when they cannot be listed.
int getDriveList(std::list<tagDRIVE_INFO_T>* pDrives);
/// The drives that have a size. Returns their number, or -1 for a null vector.
int getDriveList(std::vector<tagDRIVE_INFO_T>* pDrives);

/// "LOCAL-DISK", "CD-ROM" and the like for the types 0 to 6; empty for any other.
std::string getDriveTypeName(int nDriveType);

}  // namespace quarn
