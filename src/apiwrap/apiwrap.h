// Files, folders and the process by wide paths. Nothing here prints or changes the current folder.
#pragma once

#include <string>
#include <vector>

#include "platform/records.h"

namespace ApiWrap {

// The text of paths

/// The absolute form of a path, which need not exist; empty when it cannot be formed in 259 characters.
std::wstring GetFullPathNameW(const std::wstring& path);
std::wstring ToBackslash(std::wstring path);
/// Without any '\' or '/' at the end.
std::wstring RemoveTrailingSlash(const std::wstring& path);
/// What follows the last '\'; without one, what follows the last '/'.
std::wstring GetFileName(std::wstring path);
/// `GetFileName` up to its last '.'.
std::wstring GetFileBaseName(std::wstring path);
/// What follows the last '.' of the whole path; empty without one.
std::wstring GetFileExtension(std::wstring path);
/// The runs of characters that are not among those of `sep`. Neither argument may be null.
std::vector<std::wstring> SplitString(const wchar_t* text, const wchar_t* sep);

// Files and folders

bool IsPathExists(const std::wstring& path);
bool IsDirectory(const std::wstring& path);
/// False only when the paths, which need not exist, lie on different devices.
bool IsSameDrive(const std::wstring& first, const std::wstring& second);
/// Stores the low 32 bits of the size. Returns 0, -1 a null argument, -2 the file has no status.
int GetFileSize(const wchar_t* path, unsigned long* size);
/// In local time; each pointer may be null. Returns 0, -1 the file cannot be read, -2 its times cannot.
int GetFileTimes(const std::wstring& path, SYSTEMTIME* pCreated, SYSTEMTIME* pAccessed, SYSTEMTIME* pWritten);

/// Makes every missing level. Returns 1, or 0 when one cannot be made; those before it stay.
int CreateFolder(std::wstring path);
/// Removes a folder with all that it holds; of a link, only the link. Stops at the first failure.
bool DeleteFolder(const std::wstring& path);
/// Copies the contents of `src` into `dst`, which is made when missing and may exist only with `bOverwrite`. A `dst`
/// that it makes is closed to others until its entries are written and then has the permissions of `src`; one that is
/// there keeps what it allows. A `dst` that is `src` or lies inside it is refused, and a copy that would write into
/// `src` stops there.
bool CopyFolder(const std::wstring& src, const std::wstring& dst, bool bOverwrite);
/// Moves `src` to `dst`, in place of a folder, or a link to one, that stands there: the new tree is made beside `dst`
/// and takes its name in one step, so that `dst` always holds the old folder or the new one, and then the old folder
/// is removed, or only the link. Where the file system cannot exchange two names, the old folder is put aside for a
/// moment instead. When the two are the same or one lies inside the other, nothing is touched and the result is
/// false. To another drive the move is a copy and then a removal: when `src` cannot be removed after a whole copy,
/// the result is false, `dst` holds the copy, the old folder is gone as after a success and what is left of `src`
/// stays. After any other failure the old folder stays at `dst` as it was, and the new tree goes back to `src` where
/// it can. What stays beside `dst`, under a hidden name, is only what of the old folder cannot be removed, what
/// someone else put into a failed copy, a new tree that cannot go back (a whole copy whose source is partly left, or
/// one whose way back someone else has taken or cannot be copied), and an old folder whose place someone else took
/// while it was put aside.
bool MoveFolder(const std::wstring& src, const std::wstring& dst);

// The process and the system

/// The absolute path of a module's file, cut to 255 characters.
std::wstring GetModulePath(HINSTANCE h);
/// That path before its last '\'.
std::wstring GetModuleDir(HINSTANCE h);
/// Its file name without the extension.
std::wstring GetModuleName(HINSTANCE h);

/// Makes an empty file in the temporary folder (TMPDIR, else /tmp). Returns its path, or an empty text.
std::wstring CreateTempFile();
/// The environment variable "TEMP". Returns 0, or -1 when it is not set.
int GetTempEnv(std::wstring& value);
/// A random GUID in lower case, without braces. Returns 0, or -1 and an empty text.
int CreateGuidString(std::wstring& text);

/// The present time in UTC, such as 2024-03-05 07:08:09. Returns 0.
int GetUtcTimeString(std::wstring& text);
/// Reads such a text; fields that it ends before are 0. `*pLocal` stays as it is when the text names no time.
void UtcStringToLocalTime(std::wstring text, SYSTEMTIME* pLocal);

/// Points `*ppData` at the read-only bytes of a resource of the main executable (see platform/resource.h), found by
/// its type and the low 16 bits of `id`. Returns their number, -1 a null `ppData`, -2 there is no such resource,
/// -3 it is too large to be loaded.
int LoadResourceData(unsigned id, const std::wstring& type, void** ppData);

/// Not 0 for a 32-bit process on a 64-bit system.
int IsWow64();

}  // namespace ApiWrap
