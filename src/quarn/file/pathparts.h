// The parts of a path's text. Both '\' and '/' separate levels; the file system is not asked.
#pragma once

#include <string>

namespace quarn {

/// What follows the last separator; the whole text without one.
std::string getFileName(const std::string& path);
std::wstring getFileName(const std::wstring& path);

/// What stands before the last separator; the whole text without one.
std::string getFileDir(const std::string& path);
std::wstring getFileDir(const std::wstring& path);

/// The file name up to its last '.'.
std::string getFileNameNoExt(const std::string& path);
std::wstring getFileNameNoExt(const std::wstring& path);

/// The file name from its last '.' on; empty without one.
std::string getFileExt(const std::string& path);
std::wstring getFileExt(const std::wstring& path);

/// `trim(path)` without any '/' at its end; "/" when nothing is left.
std::string trimTrailingSlash(const std::string& path);
std::wstring trimTrailingSlash(const std::wstring& path);

/// The path in UTF-8 with '/' between its levels, without empty or blank levels and without a separator at its end.
/// Empty when it does not convert.
std::string normalizePath(const std::string& path);

}  // namespace quarn
