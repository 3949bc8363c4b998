/*
 * Cuts and rewrites paths, mostly as plain text. The separator that `GetFileName` picks also
 * decides the base name, whereas the extension is sought in the whole path.
 */
#include <algorithm>
#include <string_view>
#include <utility>

#include "apiwrap/apiwrap.h"
#include "platform/path.h"

namespace ApiWrap {

std::wstring GetFullPathNameW(const std::wstring& path) { return platform::fullPath(path); }

std::wstring ToBackslash(std::wstring path) {
    std::ranges::replace(path, L'/', L'\\');
    return path;
}

std::wstring RemoveTrailingSlash(const std::wstring& path) {
    return std::wstring(platform::withoutTrailingSeparators(path));
}

std::wstring GetFileName(std::wstring path) {
    const std::size_t backslash = path.rfind(L'\\');
    // Without any separator, `npos + 1` wraps to 0 and nothing is erased. `a/b\c/d` gives `c/d`,
    // since '/' counts only where there is no '\'.
    path.erase(0, (backslash != path.npos ? backslash : path.rfind(L'/')) + 1);
    return path;
}

std::wstring GetFileBaseName(std::wstring path) {
    const std::wstring name = GetFileName(std::move(path));
    // Without a '.', the whole name stays; `.profile` gives an empty text.
    return name.substr(0, name.rfind(L'.'));
}

std::wstring GetFileExtension(std::wstring path) {
    const std::size_t point = path.rfind(L'.');
    // The point may belong to a folder: `a.b/c` gives `b/c`.
    path.erase(0, point != path.npos ? point + 1 : path.npos);
    return path;
}

std::vector<std::wstring> SplitString(const wchar_t* text, const wchar_t* sep) {
    const std::wstring_view whole(text);
    std::vector<std::wstring> tokens;
    for (std::size_t start = 0, end = 0; (start = whole.find_first_not_of(sep, end)) != whole.npos;) {
        end = whole.find_first_of(sep, start);
        // After the last token `end` is `npos`: `substr` stops at the end of the text, and the
        // next search finds nothing.
        tokens.emplace_back(whole.substr(start, end - start));
    }
    return tokens;
}

}  // namespace ApiWrap
