// In every table the first row that matches holds.
#include <algorithm>
#include <array>
#include <string_view>

#include "core/varneltcore.h"
#include "image/pictype.h"

namespace {

using enum image::PicType;
constexpr int kNoPicType = -1;

/// The names that a rule accepts, with room for the longest list.
using Names = std::array<const wchar_t*, 7>;
constexpr Names kAny{};
constexpr Names kMvSeries{L"fx", L"fq", L"OV_1", L"ZW", L"WL", L"GX", L"JZ"};

bool accepts(const Names& names, std::wstring_view name) {
    return names == kAny || std::ranges::any_of(names, [&](const wchar_t* known) { return known && known == name; });
}

struct PlatformRule {
    Names series;
    Names devices;
    const wchar_t* platform;
};

constexpr PlatformRule kPlatformRules[] = {
    {kAny, {L"KM7300"}, L"Q8"},    //
    {{L"KM", L"u"}, kAny, L"Q5"},  //
    {kMvSeries, kAny, L"MV"},      //
    {{L"OV_2"}, kAny, L"TL508"},   //
    {{L"GX32"}, kAny, L"MV7810"},
};

struct Osf3Rule {
    const wchar_t* platform;
    int picType;
};

constexpr Osf3Rule kOsf3Rules[] = {
    {L"Q8", kBitmap}, {L"MV", kResourceImage}, {L"Q5", kPalette}, {L"TL508", kJpegAsBin}, {L"MV7810", kBitmap},
};

enum class Plus { No, Yes, Either };

struct Osf2Rule {
    Plus plus;
    Names series;
    Names devices;
    int picType;
};

constexpr Osf2Rule kOsf2Rules[] = {
    {Plus::No, {L"KM"}, kAny, kJpeg},
    {Plus::Yes, kAny, {L"KM7300"}, kBitmap},
    {Plus::Either, {L"GX32"}, kAny, kBitmap},
    {Plus::Either, kMvSeries, kAny, kResourceImage},
    {Plus::Either, {L"u"}, kAny, kPalette},
    {Plus::Yes, kAny, {L"KM2300", L"KM6300"}, kPalette},
    {Plus::Either, {L"OV_2"}, kAny, kJpegAsBin},
};

}  // namespace

int CVarneltCore::getPlatformName(const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                                  std::wstring& sPlatform) {
    for (const PlatformRule& rule : kPlatformRules) {
        if (!accepts(rule.series, sSeriesName) || !accepts(rule.devices, sDeviceName)) continue;
        sPlatform = rule.platform;
        return 0;
    }
    return -1;
}

int CVarneltCore::getPicType_osf3(const std::wstring& sPlatform) {
    for (const Osf3Rule& rule : kOsf3Rules) {
        if (rule.platform == sPlatform) return rule.picType;
    }
    return kNoPicType;
}

int CVarneltCore::getUnitPicType_osf3(const std::wstring& sSeriesName, const std::wstring& sPlatform) {
    return sSeriesName == L"GX32" ? kBitmap : getPicType_osf3(sPlatform);
}

int CVarneltCore::getPicType(int& nPicType, const std::wstring& sSeriesName, const std::wstring& sDeviceName,
                             BinType binType, bool bHMIPlus) {
    const Plus plus = bHMIPlus || binType == 1 ? Plus::Yes : Plus::No;
    nPicType = kNoPicType;
    for (const Osf2Rule& rule : kOsf2Rules) {
        if (rule.plus != Plus::Either && rule.plus != plus) continue;
        if (!accepts(rule.series, sSeriesName) || !accepts(rule.devices, sDeviceName)) continue;
        nPicType = rule.picType;
        return 0;
    }
    return -1;
}

int CVarneltCore::getSaveFileName(int nPicType, std::wstring& sFileName) {
    sFileName = nPicType == kJpeg ? L"logo" : L"logo.bin";
    return 0;
}

int CVarneltCore::getSize(const std::wstring& sResolution, int& nWidth, int& nHeight) {
    package::scanResolution(sResolution, nWidth, nHeight);
    return 0;
}
