// Testing, making, walking and removing folders. A narrow path that does not convert (see `toWstring`) gives false.
#pragma once

#include <functional>
#include <string>

#include "platform/records.h"

namespace quarn {

/// The walks do not look at the results of their callbacks.
using FuncOnFile = std::function<int(const std::wstring& path, const struct _stat64& status)>;
using FuncOnFileUtf8 = std::function<int(const std::string& path, const struct _stat64& status)>;
using FuncOnFindData = std::function<void(const std::wstring& folder, const WIN32_FIND_DATAW& entry)>;

/// Whether the process could make `path` its current folder.
bool isDir(const std::wstring& path);
bool isDir(const std::string& path);

/// Makes every missing level of `path`. When one cannot be made, those before it stay.
bool makeDir(const std::wstring& path);
bool makeDir(const std::string& path);

/// Reports the entries of a folder in name order, a folder before its contents. Folders whose name begins with '.'
/// are left out, and links to folders are reported but not entered. A sub-folder that fails does not stop the walk,
/// but its code becomes the result, for its entries are missing. The depth takes no descriptors.
///
/// During a callback the folder being walked is the process's current folder, so a relative `path` is reported in
/// its absolute form, and no other thread may use relative paths meanwhile.
///
/// Returns 0, -1 no callback, -2 the folder cannot be entered, -3 it cannot be listed, -4 an entry has no status.
int listDir64(const std::wstring& path, bool bRecursive, FuncOnFile funcOnFile);
/// Returns 0, -1 no callback, -2 the path does not convert, -3 the walk failed.
int listDir64(const std::string& path, bool bRecursive, FuncOnFileUtf8 funcOnFile);
/// The same walk without the status. Returns 0 or -1 to -3 as the wide `listDir64`.
int listDir(const std::wstring& path, bool bRecursive, FuncOnFindData callback);

/// Removes a folder with all that it holds; of a link, only the link. Stops at the first failure.
bool removeDir(const std::wstring& path);
bool removeDir(const std::string& path);

}  // namespace quarn
