/*
 * Tells a program about its own process, such as its module path, environment and resources, and
 * makes temporary files and GUIDs from random digits. The module's folder and name are both
 * derived from the shortened path of `GetModulePath`, so its limit applies to them too.
 */
#include <climits>
#include <cstdint>
#include <system_error>

#include "apiwrap/apiwrap.h"
#include "platform/file.h"
#include "platform/process.h"
#include "platform/random.h"
#include "platform/resource.h"
#include "quarn/file/pathparts.h"
#include "quarn/text/format.h"

namespace ApiWrap {
namespace {

constexpr std::size_t kMaxModulePath = 255;
// With 3 characters of the module name, 7 digits and the 4 of ".tmp", the longest path has 245 +
// 14 = 259 characters.
constexpr std::size_t kMaxTemporaryFolder = 245;

}  // namespace

std::wstring GetModulePath(HINSTANCE h) { return platform::modulePath(h).substr(0, kMaxModulePath); }
std::wstring GetModuleDir(HINSTANCE h) { return quarn::getFileDir(GetModulePath(h)); }
std::wstring GetModuleName(HINSTANCE h) { return GetFileBaseName(GetModulePath(h)); }

std::wstring CreateTempFile() {
    const std::wstring folder = platform::temporaryFolder();
    if (folder.empty() || folder.size() > kMaxTemporaryFolder) return {};
    const std::wstring prefix = folder + GetModuleName(nullptr).substr(0, 3);
    // Every user may look into the temporary folder.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring path = prefix + platform::randomHexDigits(7) + L".tmp";
        if (platform::openFile(path, {.write = true, .fresh = true, .permissions = 0600})) return path;
        // If something has the name, another name may succeed. If nothing has it, the failure has
        // a different cause, and further attempts are pointless.
        if (!platform::exists(path)) break;
    }
    return {};
}

int GetTempEnv(std::wstring& value) {
    const auto found = platform::environmentVariable("TEMP");
    if (!found) return -1;
    value = *found;
    return 0;
}

int CreateGuidString(std::wstring& text) {
    // Cleared first, so that an exception from the random source leaves the text empty, as the
    // result -1 promises.
    text.clear();
    try {
        // The "4" and the two high bits of the next group mark a GUID as random (RFC 4122).
        const auto digits = platform::randomHexDigits;
        std::uint16_t bits = 0;
        platform::fillRandom(&bits, sizeof bits);
        // The shift comes before the `|` and leaves 14 random bits below the mark: 0 gives 8000
        // and 0xffff gives bfff, so this group starts with 8, 9, a or b.
        text = quarn::format(L"%s-%s-4%s-%04x-%s", digits(8), digits(4), digits(3), 0x8000 | bits >> 2, digits(12));
        return 0;
    } catch (const std::system_error&) {
        return -1;
    }
}

int LoadResourceData(unsigned id, const std::wstring& type, void** ppData) {
    if (!ppData) return -1;
    const auto bytes = platform::findResource(type, static_cast<std::uint16_t>(id));
    if (!bytes) return -2;
    // The size is returned as an int whose negative values are errors. `*ppData` is not touched
    // before this check has passed.
    if (bytes->size() > INT_MAX) return -3;
    *ppData = const_cast<char*>(bytes->data());
    return static_cast<int>(bytes->size());
}

int IsWow64() { return platform::is32BitProcessOn64BitSystem(); }

}  // namespace ApiWrap
