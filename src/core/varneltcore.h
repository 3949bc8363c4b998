#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "image/dealpic.h"
#include "package/resolutioninfo.h"

/// One logo job after another: `clearLogoUnit`, the units and files in any order, then `makeLogoFile`.
///
/// What is added waits in the scratch tree (package/scratch.h), whose names are fixed: calls must not overlap, not
/// even those of two objects or of two processes in one folder. Most failures are also told on standard output.
class CVarneltCore {
public:
    /// The value 1 has the effect of the HMI-Plus flag.
    enum BinType : std::int32_t {};

    /// Loads the catalogue; without one, every default unit is refused.
    CVarneltCore() { initDeviceCfg(); }
    CVarneltCore(const CVarneltCore&) = delete;
    CVarneltCore& operator=(const CVarneltCore&) = delete;

    // The device catalogue (catalogue.cpp)

    /// Adds the series of "LogoCfg/HmiSize.xml"; of two series or devices of one name the later holds.
    /// Returns 0, -1 the file does not load, -2 it holds no series.
    int initDeviceCfg();
    /// Prints the catalogue and flushes standard output. Returns 0.
    int printDeviceInfo() const;
    bool isExistsDevice(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                        const std::wstring& sResolution) const;

    // The logo rules (rules.cpp)

    /// Returns 0, or -1 when no rule matches, which leaves `sPlatform` alone.
    static int getPlatformName(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                               std::wstring& sPlatform);
    /// The picture type of a platform's ".osf3" logo, or -1.
    static int getPicType_osf3(const std::wstring& sPlatform);
    /// The picture type of a model's ".osf2" logo. Returns 0, or -1 when no rule matches; `nPicType` is then -1.
    static int getPicType(int& nPicType, const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                          BinType binType, bool bHMIPlus);
    /// The name of a logo inside the ".osf2" package. Returns 0.
    static int getSaveFileName(int nPicType, std::wstring& sFileName);
    /// Reads a text such as "800x480"; a number that it does not supply is left alone. Returns 0.
    static int getSize(const std::wstring& sResolution, int& nWidth, int& nHeight);

    // Units, files and the scratch tree (units.cpp)

    /// Makes a model's logo for each package, in place of earlier ones. What was done before a failure stays.
    /// Returns 0, -1 the model or its resolution is not in the catalogue, -2 the ".osf2" logo failed, -3 the ".osf3"
    /// logo failed.
    int addDefaultUnit(const std::wstring& sSeriesName, const std::wstring& sDeviceName, const std::wstring& sBoardType,
                       const std::wstring& sResolution, const std::wstring& sSourcePath, bool bHMIPlus);
    /// Returns 0, -1 no picture type, -3 the conversion failed.
    int addDefaultUnit_Osf2(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                            const std::wstring& sResolution, const std::wstring& sSourcePath, bool bHMIPlus);
    /// Returns 0, -1 no platform, -3 the scratch folder cannot be made, -4 the conversion failed.
    int addDefaultUnit_Osf3(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                            const std::wstring& sBoardType, const std::wstring& sResolution,
                            const std::wstring& sSourcePath);
    /// Makes one more ".osf3" logo, without asking the catalogue.
    /// Returns 0, -1 no picture type, -2 its folder cannot be made or is refused by `scratch::isFolderName`, -3 the
    /// job already has this platform and resolution, -4 the conversion failed.
    int addAppendLogoUnit(const std::wstring& sSeriesName, const std::wstring& sPlatform,
                          const std::wstring& sResolution, const std::wstring& sSourcePath);
    /// Copies a file into the ".osf3" payload, over one of the same name; a sub-folder has to exist.
    /// Returns 0, -1 the file is missing, -2 the scratch folder cannot be made, -3 the copy failed or its name is
    /// refused by `scratch::isFileName`.
    int addFile2Osf3(const std::wstring& sFilePath, const std::wstring& sDstFileName);
    /// Forgets the job and removes the scratch tree, as far as it can.
    void clearLogoUnit();

    /// Removes the scratch folder, as far as it can. Returns 0.
    static int deleteTempDir();
    static bool makesureDirExists(const std::wstring& sDir);
    /// Converts a picture. Returns 0 or -1.
    int makeBinFile(const std::wstring& sResolution, const std::wstring& sPicSourcePath, const std::wstring& sDstPath,
                    int nPicType);

    // The packages (packaging.cpp)

    /// Writes `sFilePath` + ".osf2" and `sFilePath` + ".osf3", and removes the scratch tree. A failure leaves earlier
    /// packages and the scratch tree as they were. Without the logo of a default unit, the ".osf2" has no entry.
    /// Returns 0, -1 the path lies in the scratch folder, -6 the ".osf2" package failed, or -1 to -5 as
    /// `COsfPacker::packOsf3`: -5 also when there is no scratch folder or the ".osf3" cannot be put in place.
    int makeLogoFile(const std::wstring& sFilePath);

private:
    /// `getPicType_osf3` with the one series that overrides it.
    static int getUnitPicType_osf3(const std::wstring& sSeriesName, const std::wstring& sPlatform);

    CDealPic m_dealPic;
    std::map<std::wstring, tagSERIES_INFO_T> m_mapDevice;
    std::wstring m_sOsf2EntryName;
    std::wstring m_sDefaultBoard;
    std::wstring m_sDefaultResolution;
    std::vector<_HMIResolutionInfo> m_vecResoInfo;
};
