#include "package/osfpacker.h"

#include <algorithm>
#include <string_view>

#include "apiwrap/apiwrap.h"
#include "package/description.h"
#include "package/zipwriter.h"
#include "platform/folder.h"
#include "platform/stagedfile.h"
#include "quarn/text/codepage.h"
#include "quarn/text/numbers.h"
#include "quarn/text/print.h"
#include "quarn/xml/xmlloader.h"

namespace {

/// A platform's code is its place here.
constexpr std::string_view kMaskedPlatforms[] = {"Q5", "Q8", "MV", "TL508"};
constexpr int kMaskBits = 32;

std::int32_t platformCode(std::string_view platform) {
    const auto found = std::ranges::find(kMaskedPlatforms, platform);
    if (found == std::end(kMaskedPlatforms)) return _HMIResolutionInfo::kNoPlatform;
    return static_cast<std::int32_t>(found - kMaskedPlatforms);
}

const char* attribute(const tinyxml2::XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

}  // namespace

COsfPacker::COsfPacker() { loadXmlInfo(); }

int COsfPacker::loadXmlInfo() {
    tinyxml2::TinyXMLDocument document;
    tinyxml2::XMLElement* root = nullptr;
    if (quarn::loadXmlFile("./LogoCfg/HmiSize_Append.xml", document, root) < 0) return -1;
    if (!root) return 0;

    for (const auto* group = root->FirstChildElement(); group; group = group->NextSiblingElement()) {
        for (const auto* row = group->FirstChildElement(); row; row = row->NextSiblingElement()) {
            m_vecAppendInfo.push_back({.sName = quarn::string2wstring(attribute(group, "Type")),
                                       .sResolution = quarn::string2wstring(attribute(row, "Value")),
                                       .nBitIndex = quarn::toInt(attribute(row, "BitIndex")),
                                       .nPlatformCode = platformCode(attribute(group, "Platform"))});
        }
    }
    return 0;
}

int COsfPacker::packOsf2(const std::wstring& sDstPath, const std::map<std::wstring, std::wstring>& mapZipSource) {
    if (!platform::makeParentFolders(sDstPath)) return -1;
    platform::StagedFile staged(sDstPath);
    package::ZipWriter archive(staged.path());
    for (const auto& [source, entryName] : mapZipSource) {
        if (ApiWrap::IsPathExists(source) && !archive.add(entryName, source)) return -1;
    }
    return archive.close() && staged.commit() ? 0 : -1;
}

int COsfPacker::packOsf3(const std::wstring& sDstFile, const std::wstring& sSourceDir,
                         const std::wstring& sDefaultBoard, const std::wstring& sDefaultResolution,
                         std::vector<_HMIResolutionInfo> vecResoInfo) {
    int width = 0, height = 0;
    package::scanResolution(sDefaultResolution, width, height);
    package::Description description = package::describeLogo(width, height);

    description["MIF"] = quarn::strconv_t().wchar_to_utf8(sDefaultBoard.c_str());
    quarn::print("sBoard = %s\n", description["MIF"]);

    for (const _HMIResolutionInfo& unit : vecResoInfo) setMaskBits(unit);
    description["Path"] =
        quarn::format("0X%X,0X%X,0X%X,0X%X", m_nBitMask[0], m_nBitMask[1], m_nBitMask[2], m_nBitMask[3]);

    const std::string json = package::toJson(description);
    quarn::print("sCustomInfo size = %d, value = %s\n", json.size(), json);
    return package::writeDescribedPackage(sDstFile, sSourceDir, json);
}

void COsfPacker::setMaskBits(const _HMIResolutionInfo& unit) {
    for (const _HMIResolutionInfo& row : m_vecAppendInfo) {
        if (row.sName != unit.sName || row.sResolution != unit.sResolution) continue;
        if (row.nPlatformCode == row.kNoPlatform || row.nBitIndex < 0 || row.nBitIndex >= kMaskBits) continue;
        m_nBitMask[row.nPlatformCode] |= 1 << row.nBitIndex;
    }
}
