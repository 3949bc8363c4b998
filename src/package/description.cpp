#include "package/description.h"

#include <json/json.h>

#include "apiwrap/apiwrap.h"
#include "ktpffile/packfile.h"
#include "ktpffile/settings.h"
#include "quarn/text/format.h"
#include "quarn/text/strings.h"

namespace package {
namespace {

/// jsoncpp writes the digits of a "\u" escape in lower case, and has no setting for it.
std::string withUpperCaseEscapes(std::string json) {
    for (std::size_t at = json.find('\\'); at != json.npos; at = json.find('\\', at + 2)) {
        if (json[at + 1] == 'u') json.replace(at + 2, 4, quarn::toUpper(json.substr(at + 2, 4)));
    }
    return json;
}

}  // namespace

Description describeLogo(int width, int height) {
    return {{"PIF", quarn::format("%d_%d", width, height)}, {"PLFI", "Hmi.lgo"}, {"PLVS", "Q14T517_V3.6.41_D20190617"}};
}

std::string toJson(const Description& description) {
    Json::Value object(Json::objectValue);
    for (const auto& [key, value] : description) object[key] = value;
    Json::StreamWriterBuilder style;
    style["emitUTF8"] = true;
    return withUpperCaseEscapes(Json::writeString(style, object)) + '\n';
}

int writeDescribedPackage(const std::wstring& path, const std::wstring& folder, const std::string& json) {
    CPackFile container;
    if (container.init(ApiWrap::GetFullPathNameW(folder), {}, path) < 0) return -1;
    if (container.setsFileDescribe(ktpf::kKindTag) < 0) return -2;
    if (container.setUsrKey("") < 0) return -3;
    // The field has room for more, but a panel goes by the length byte and would read the text cut.
    if (std::ssize(json) > ktpf::kMaxToldLength || container.setCusTomInfo(json) < 0) return -4;
    return container.PackFinish() < 0 ? -5 : 0;
}

}  // namespace package
