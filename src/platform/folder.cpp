#include "platform/folder.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "platform/file.h"
#include "platform/path.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

/// The same whatever locale the host has chosen.
wint_t upperCase(wchar_t unit) {
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    if (unicode) return ::towupper_l(unit, unicode);
    return unit >= L'a' && unit <= L'z' ? unit - L'a' + L'A' : unit;
}

bool comesBefore(const std::wstring& first, const std::wstring& second) {
    const auto order =
        std::lexicographical_compare_three_way(first.begin(), first.end(), second.begin(), second.end(),
                                               [](wchar_t a, wchar_t b) { return upperCase(a) <=> upperCase(b); });
    return order != 0 ? order < 0 : first < second;
}

}  // namespace

bool isFolder(std::wstring_view path) {
    const auto status = fileStatus(path);
    return status && isFolder(*status);
}

bool canEnter(std::wstring_view path) { return isFolder(path) && ::eaccess(nativePath(path).c_str(), X_OK) == 0; }

bool enterFolder(std::wstring_view path) { return ::chdir(nativePath(path).c_str()) == 0; }

bool makeFolders(std::wstring_view path) {
    if (nativePath(path).empty()) return false;
    for (std::size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && !isSeparator(path[end])) continue;
        const std::wstring_view level = path.substr(0, end);
        if (::mkdir(nativePath(level).c_str(), 0777) != 0 && !isFolder(level)) return false;
    }
    return true;
}

bool makeParentFolders(std::wstring_view path) {
    const std::wstring folder = folderPrefix(path);
    return folder.empty() || isFolder(folder) || makeFolders(folder);
}

std::optional<std::vector<std::wstring>> listFolder(std::wstring_view path) {
    std::vector<std::wstring> names;
    std::error_code error;
    for (fs::directory_iterator entry(nativePath(path), error), end; !error && entry != end; entry.increment(error)) {
        names.push_back(fromNativePath(entry->path().filename().native()));
    }
    if (error) return std::nullopt;
    std::ranges::sort(names, comesBefore);
    return names;
}

bool removeEmptyFolder(std::wstring_view path) { return ::rmdir(nativePath(path).c_str()) == 0; }

bool removeTree(std::wstring_view path) {
    // With a separator at its end, the name of a link would mean the folder that it points to.
    const std::wstring_view name = withoutTrailingSeparators(path);
    if (!isFolder(name)) return false;
    std::error_code error;
    fs::remove_all(nativePath(name), error);
    return !error;
}

FolderVisit::FolderVisit(std::wstring_view path) : m_previous(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    if (m_previous && !enterFolder(path)) m_previous.close();
}

FolderVisit::~FolderVisit() {
    if (m_previous) std::ignore = ::fchdir(m_previous.get());
}

}  // namespace platform
