// The records of the device catalogue. Texts are compared exactly, and ordered by UTF-16 code unit.
#pragma once

#include <map>
#include <set>
#include <string>

/// One panel model.
struct tagDEVICE_INFO_T {
    std::wstring sName;
    std::wstring sBoardType;
    std::set<std::wstring> setResolution;

    void deinit() { *this = {}; }
};

/// One panel series.
struct tagSERIES_INFO_T {
    std::wstring sName;
    std::wstring sPlatform;  ///< As the catalogue has it; the rules go by `CVarneltCore::getPlatformName`.
    std::map<std::wstring, tagDEVICE_INFO_T> mapDevice;

    void deinit() { *this = {}; }
};
