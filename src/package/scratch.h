// Where a job's logos and files wait to be packed. The names are relative to the current folder.
#pragma once

#include <string_view>

namespace scratch {

/// The logo of the ".osf2" package.
inline constexpr wchar_t kOsf2Logo[] = L"./logo.temp";
/// The payload of the ".osf3" package.
inline constexpr wchar_t kFolder[] = L".\\Temp\\";

/// Whether a file of this name below `kFolder` stays inside it and gets packed: the name is relative, has no NUL
/// and no ".." level, and none of its folders begins with '.' (a level "." aside), as the tar writer skips those.
bool isFileName(std::wstring_view name);
/// The same for a single level of folder.
bool isFolderName(std::wstring_view name);

/// Removes `kFolder` with all that it holds, as far as it can.
void removeFolder();

}  // namespace scratch
