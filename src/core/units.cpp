#include "apiwrap/apiwrap.h"
#include "core/varneltcore.h"
#include "package/scratch.h"
#include "platform/transfer.h"
#include "quarn/file/file.h"
#include "quarn/file/folder.h"
#include "quarn/text/print.h"

namespace {

constexpr wchar_t kOsf3LogoName[] = L"logo.bin";

// These tell a failure and return `result`. The numbers are fixed: they identify the failure in a log.

int failUnit(int number, int result) {
    quarn::print("addLogoUnit error! LINE = %d\r\n", number);
    return result;
}

int failFile(int number, int result) {
    quarn::print("addFile2Osf3 error! LINE = %d\r\n", number);
    return result;
}

}  // namespace

int CVarneltCore::addDefaultUnit(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                                 const std::wstring& sBoardType, const std::wstring& sResolution,
                                 const std::wstring& sSourcePath, bool bHMIPlus) {
    if (!isExistsDevice(sSeriesName, sDeviceName, sResolution)) {
        quarn::print("addLogoUnit isExistsDevice error! sDeviceName = %ls, sResolution = %ls \r\n", sDeviceName,
                     sResolution);
        return -1;
    }
    if (const int code = addDefaultUnit_Osf2(sSeriesName, sDeviceName, sResolution, sSourcePath, bHMIPlus); code < 0) {
        quarn::print("addDefaultUnit_Osf2 error! ret = %d\r\n", code);
        return -2;
    }
    if (const int code = addDefaultUnit_Osf3(sSeriesName, sDeviceName, sBoardType, sResolution, sSourcePath);
        code < 0) {
        quarn::print("addDefaultUnit_Osf3 error! ret = %d\r\n", code);
        return -3;
    }
    return 0;
}

int CVarneltCore::addDefaultUnit_Osf2(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                                      const std::wstring& sResolution, const std::wstring& sSourcePath, bool bHMIPlus) {
    int picType = 0;
    if (getPicType(picType, sSeriesName, sDeviceName, BinType{0}, bHMIPlus) < 0) return failUnit(257, -1);
    getSaveFileName(picType, m_sOsf2EntryName);
    quarn::print("addLogoUnit bIsDefault! sDeviceName = %ls\r\n", sDeviceName);

    quarn::deleteFile(scratch::kOsf2Logo);  // The converter replaces no file.
    return makeBinFile(sResolution, sSourcePath, scratch::kOsf2Logo, picType) < 0 ? failUnit(277, -3) : 0;
}

int CVarneltCore::addDefaultUnit_Osf3(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                                      const std::wstring& sBoardType, const std::wstring& sResolution,
                                      const std::wstring& sSourcePath) {
    std::wstring platformName;
    if (getPlatformName(sSeriesName, sDeviceName, platformName) < 0) return failUnit(289, -1);
    const int picType = getUnitPicType_osf3(sSeriesName, platformName);
    if (!makesureDirExists(scratch::kFolder)) return failUnit(307, -3);

    const std::wstring logo = std::wstring(scratch::kFolder) + kOsf3LogoName;
    quarn::deleteFile(logo);
    if (makeBinFile(sResolution, sSourcePath, logo, picType) < 0) return failUnit(317, -4);

    m_sDefaultBoard = sBoardType;
    quarn::print("m_sDefaultBoard = %ls\n", m_sDefaultBoard);
    m_sDefaultResolution = sResolution;
    m_vecResoInfo.push_back({.sName = sBoardType, .sResolution = sResolution});
    return 0;
}

int CVarneltCore::addAppendLogoUnit(const std::wstring& sSeriesName, const std::wstring& sPlatform,
                                    const std::wstring& sResolution, const std::wstring& sSourcePath) {
    const int picType = getUnitPicType_osf3(sSeriesName, sPlatform);
    if (picType < 0) return failUnit(215, -1);

    const std::wstring folder = scratch::kFolder + sPlatform + L'\\' + sResolution + L'\\';
    if (!scratch::isFolderName(sPlatform) || !scratch::isFolderName(sResolution) || !makesureDirExists(folder)) {
        return failUnit(224, -2);
    }
    const std::wstring logo = folder + kOsf3LogoName;
    if (ApiWrap::IsPathExists(logo)) {
        quarn::print("addLogoUnit error! LINE = %d, sFileDstName = %ls\r\n", 229, logo);
        return -3;
    }
    if (makeBinFile(sResolution, sSourcePath, logo, picType) < 0) return -4;

    m_vecResoInfo.push_back({.sName = sPlatform, .sResolution = sResolution});
    return 0;
}

int CVarneltCore::addFile2Osf3(const std::wstring& sFilePath, const std::wstring& sDstFileName) {
    if (!ApiWrap::IsPathExists(sFilePath)) return failUnit(424, -1);
    if (!scratch::isFileName(sDstFileName)) return failFile(435, -3);
    if (!makesureDirExists(scratch::kFolder)) return failFile(429, -2);
    return platform::copyFile(sFilePath, scratch::kFolder + sDstFileName) ? 0 : failFile(435, -3);
}

void CVarneltCore::clearLogoUnit() {
    m_sOsf2EntryName.clear();
    m_sDefaultBoard.clear();
    m_sDefaultResolution.clear();
    m_vecResoInfo.clear();
    deleteTempDir();
    quarn::deleteFile(scratch::kOsf2Logo);
}

int CVarneltCore::deleteTempDir() {
    scratch::removeFolder();
    return 0;
}

bool CVarneltCore::makesureDirExists(const std::wstring& sDir) { return quarn::isDir(sDir) || quarn::makeDir(sDir); }

int CVarneltCore::makeBinFile(const std::wstring& sResolution, const std::wstring& sPicSourcePath,
                              const std::wstring& sDstPath, int nPicType) {
    int width = 0, height = 0;
    getSize(sResolution, width, height);
    return m_dealPic.generateLogo(nPicType, width, height, sPicSourcePath, sDstPath) < 0 ? -1 : 0;
}
