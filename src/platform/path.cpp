#include "platform/path.h"

#include <algorithm>
#include <filesystem>

#include "platform/unicode.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t kInexpressible = 0xDC00;

/// Empty when it cannot be formed.
fs::path absoluteNative(std::wstring_view path) {
    std::error_code error;
    return fs::absolute(nativePath(path), error);
}

fs::path withLinksResolved(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : resolved;
}

bool hasAncestor(fs::path path, const fs::path& folder) {
    for (std::error_code error;; path = path.parent_path()) {
        if (path / "" == folder / "" || fs::equivalent(path, folder, error)) return true;
        if (!path.has_relative_path()) return false;
    }
}

}  // namespace

std::string nativePath(std::wstring_view path) {
    if (path.find(L'\0') != path.npos || !isWellFormed(path)) return {};
    std::string native = toUtf8(path);
    std::ranges::replace(native, '\\', '/');
    return native;
}

std::wstring fromNativePath(std::string_view native) {
    std::wstring path = fromUtf8(native, kInexpressible);
    std::ranges::replace(path, L'\\', kInexpressible);
    std::ranges::replace(path, L'/', L'\\');
    return path;
}

std::wstring folderPrefix(std::wstring_view path) {
    return std::wstring(path.substr(0, path.find_last_of(kSeparators) + 1));
}

std::wstring fullPath(std::wstring_view path, std::size_t maxLength) {
    const fs::path absolute = absoluteNative(path);
    if (absolute.empty()) return {};
    // Joining to the root folds a run of leading separators, which the normal form would keep.
    std::wstring full = fromNativePath(("/" / absolute.relative_path()).lexically_normal().native());
    if (full.size() > 1 && isSeparator(full.back()) && !isSeparator(path.back())) full.pop_back();
    return full.size() <= maxLength ? full : std::wstring();
}

bool isWithin(std::wstring_view path, std::wstring_view folder) {
    const fs::path inner = absoluteNative(path);
    const fs::path outer = absoluteNative(folder);
    if (inner.empty() || outer.empty()) return false;
    const fs::path resolvedOuter = withLinksResolved(outer);
    return hasAncestor(inner.lexically_normal(), resolvedOuter) || hasAncestor(withLinksResolved(inner), resolvedOuter);
}

}  // namespace platform
