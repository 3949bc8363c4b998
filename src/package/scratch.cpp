#include "package/scratch.h"

#include "apiwrap/apiwrap.h"
#include "platform/path.h"

namespace scratch {

bool isFileName(std::wstring_view name) {
    if (platform::isAbsolute(name)) return false;
    for (std::size_t end; (end = name.find_first_of(platform::kSeparators)) != name.npos; name.remove_prefix(end + 1)) {
        if (!isFolderName(name.substr(0, end))) return false;
    }
    return name != L".." && name.find(L'\0') == name.npos;
}

bool isFolderName(std::wstring_view name) {
    if (name.find_first_of(platform::kSeparators) != name.npos || name.find(L'\0') != name.npos) return false;
    return name == L"." || !name.starts_with(L'.');
}

// Not by its full path: that cannot be formed in a deep folder, where one job's files would then stay for the next.
void removeFolder() { ApiWrap::DeleteFolder(kFolder); }

}  // namespace scratch
