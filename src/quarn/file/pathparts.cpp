#include "quarn/file/pathparts.h"

#include <vector>

#include "quarn/text/split.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

template <class Char>
std::size_t lastSeparator(const std::basic_string<Char>& path) {
    constexpr Char kSeparators[] = {'\\', '/', 0};
    return path.find_last_of(kSeparators);
}

template <class Text>
Text beforeExtension(const Text& name) {
    return name.substr(0, name.rfind('.'));
}

template <class Text>
Text extension(const Text& name) {
    return name.substr(beforeExtension(name).size());
}

template <class Text>
Text withoutSlashes(Text path) {
    path.erase(path.find_last_not_of('/') + 1);
    return path.empty() ? Text(1, '/') : path;
}

}  // namespace

std::string getFileName(const std::string& path) { return path.substr(lastSeparator(path) + 1); }
std::wstring getFileName(const std::wstring& path) { return path.substr(lastSeparator(path) + 1); }

std::string getFileDir(const std::string& path) { return path.substr(0, lastSeparator(path)); }
std::wstring getFileDir(const std::wstring& path) { return path.substr(0, lastSeparator(path)); }

std::string getFileNameNoExt(const std::string& path) { return beforeExtension(getFileName(path)); }
std::wstring getFileNameNoExt(const std::wstring& path) { return beforeExtension(getFileName(path)); }

std::string getFileExt(const std::string& path) { return extension(getFileName(path)); }
std::wstring getFileExt(const std::wstring& path) { return extension(getFileName(path)); }

std::string trimTrailingSlash(const std::string& path) { return withoutSlashes(trim(path)); }
std::wstring trimTrailingSlash(const std::wstring& path) { return withoutSlashes(trim(path)); }

std::string normalizePath(const std::string& path) {
    const std::string slashed = replaceString(path, "\\", "/");
    std::vector<std::string> levels;
    splitString(slashed, "/", &levels);
    std::string result = slashed.starts_with('/') ? "/" : "";
    for (const std::string& level : levels) {
        if (!trimView(level).empty()) result += level + '/';
    }
    if (!result.empty()) result.pop_back();
    return result;
}

}  // namespace quarn
