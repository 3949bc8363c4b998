#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "package/resolutioninfo.h"

/// Writes the two logo packages. A missing output folder is made, and a failure leaves an earlier package as it was.
class COsfPacker {
public:
    /// Loads the extra-resolution table; without one, no mask gets a bit.
    COsfPacker();

    /// Adds the rows of "./LogoCfg/HmiSize_Append.xml". Returns 0, or -1 when it does not load.
    int loadXmlInfo();

    /// Writes a ZIP archive from a map of source paths to entry names. A source that does not exist is left out.
    /// Returns 0, or -1 when the archive could not be written whole.
    int packOsf2(const std::wstring& sDstPath, const std::map<std::wstring, std::wstring>& mapZipSource);

    /// Packs a folder with a description of the default logo. Every row of the table that names one of the units
    /// sets its bit in the mask of its platform; the bits of earlier calls stay.
    /// Returns 0, -1 an empty path or a folder without a full path, -2 or -3 the container refused the kind tag or
    /// the user key, -4 the description is longer than 255 bytes, -5 the container was not written.
    int packOsf3(const std::wstring& sDstFile, const std::wstring& sSourceDir, const std::wstring& sDefaultBoard,
                 const std::wstring& sDefaultResolution, std::vector<_HMIResolutionInfo> vecResoInfo);

private:
    void setMaskBits(const _HMIResolutionInfo& unit);

    std::vector<_HMIResolutionInfo> m_vecAppendInfo;
    std::int32_t m_nBitMask[4] = {};  ///< By platform code.
};
