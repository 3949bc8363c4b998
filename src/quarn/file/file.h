// Opening, measuring, deleting and renaming files.
//
// Here and in the headers beside this one, a narrow path is ASCII, UTF-8 or GBK (see `toWstring`). Unless its
// comment says otherwise, a narrow form returns 0, -1 when the path does not convert, or the wide form's failure
// minus 100. An origin is `SEEK_SET` (0), `SEEK_CUR` (1) or `SEEK_END` (2).
#pragma once

#include <string>

namespace quarn {

/// Opens a file and moves to a position; `*pFd` is then the caller's to close. Writing creates a missing file with
/// its folder. `pllPos` (the position reached) and `pllSize` may be null.
/// Returns 0, -1 neither read nor write (or a null `pFd`), -2 the folder cannot be made, -3 the file does not open,
/// -4 its size cannot be read, -5 the seek fails (-6 without `pllSize`).
int locateFile64(const std::wstring& path, bool bRead, bool bWrite, bool bTruncate, long long llOffset, int nOrigin,
                 int* pFd, long long* pllPos, long long* pllSize);
int locateFile64(const std::string& path, bool bRead, bool bWrite, bool bTruncate, long long llOffset, int nOrigin,
                 int* pFd, long long* pllPos, long long* pllSize);

/// The same without truncation.
int locateFile64(const std::wstring& path, bool bRead, bool bWrite, long long llOffset, int nOrigin, int* pFd,
                 long long* pllPos, long long* pllSize);
int locateFile64(const std::string& path, bool bRead, bool bWrite, long long llOffset, int nOrigin, int* pFd,
                 long long* pllPos, long long* pllSize);
int locateFile(const std::wstring& path, bool bRead, bool bWrite, int nOffset, int nOrigin, int* pFd);
int locateFile(const std::string& path, bool bRead, bool bWrite, int nOffset, int nOrigin, int* pFd);

/// Returns 0 or -1.
int closeFile(int fd);

/// The position of `fd` stays. Returns the size, -1 a negative descriptor or a path that does not open or convert,
/// -2 a seek fails.
long long getFileSize64(int fd);
long long getFileSize64(const std::wstring& path);
long long getFileSize64(const std::string& path);

/// The low 16 bits of the serial number of a file, whose path is in the system code page.
/// Returns 0, or -1 when its status cannot be read.
int getFileInode(const std::string& path, int* pIno);

/// The absolute form of a path, which need not exist. Returns 0, or -1 when it cannot be formed in 259 characters.
int getFullPath(const std::wstring& path, std::wstring& full);
/// Gives UTF-8. Returns 0, -1 the path does not convert, -2 it cannot be formed, -3 the result does not convert.
int getFullPath(const std::string& path, std::string& full);

/// Both forms return 0 or -1.
int deleteFile(const std::wstring& path);
int deleteFile(const std::string& path);

/// Replaces an existing file, and moves across drives. Both forms return 0 or -1.
int renameFile(const std::wstring& from, const std::wstring& to);
int renameFile(const std::string& from, const std::string& to);

}  // namespace quarn
