// Paths take '\' and '/' alike, and those built here use '\'. One that begins with a separator is absolute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr wchar_t kSeparators[] = L"\\/";

constexpr bool isSeparator(wchar_t unit) { return unit == L'\\' || unit == L'/'; }
constexpr bool isAbsolute(std::wstring_view path) { return !path.empty() && isSeparator(path.front()); }

/// The root has nothing else, and so becomes empty.
constexpr std::wstring_view withoutTrailingSeparators(std::wstring_view path) {
    return path.substr(0, path.find_last_not_of(kSeparators) + 1);
}

/// `path` as system calls and other libraries take it. A path with a NUL or half a surrogate pair gives the empty
/// text, which names no file.
std::string nativePath(std::wstring_view path);

/// The way back. What a path cannot express (bytes that are no UTF-8, a backslash inside a name) becomes half a
/// surrogate pair, so that the result names no file rather than another one.
std::wstring fromNativePath(std::string_view native);

/// The folder that holds `path`, with the separator at its end; empty for a bare name.
std::wstring folderPrefix(std::wstring_view path);

inline constexpr std::size_t kAnyLength = SIZE_MAX;

/// The absolute form of `path`, without "." and ".." levels and repeated separators; a separator at the end stays.
/// It is formed from the text, so the file need not exist. Empty when it cannot be formed or is over `maxLength`.
std::wstring fullPath(std::wstring_view path, std::size_t maxLength = 259);

/// Whether `path` is `folder` or lies below it, by its text or through links. Neither needs to exist.
bool isWithin(std::wstring_view path, std::wstring_view folder);

}  // namespace platform
