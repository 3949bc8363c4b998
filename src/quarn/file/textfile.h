// Text files as lines. Empty lines are never delivered. Narrow paths are as in file.h.
#pragma once

#include <cstdio>
#include <functional>
#include <iosfwd>
#include <list>
#include <string>

namespace quarn {

/// Looks for a byte-order mark of UTF-8, UTF-16 or UTF-32 at the start of `data`, and names it, such as "UTF-16LE".
/// Returns its length, 0 when there is none, or -1 for fewer than 2 bytes.
int detectBom(const std::string& data, std::string& name);
/// The same with the mark's `EnumEncodingType`, which is `kEncodingUnknown` for UTF-32 and without a mark.
int detectBomEncoding(const std::string& data, int* pType);

/// Delivers the lines as they are, without a leading byte-order mark and their line ends; one of more than 4095
/// bytes arrives as several. The receiver may be null. Returns their number, or -1 for a null file or a failed read.
int readFileLines(std::FILE* file, std::function<void(const char*)> fnLine);
int readFileLines(std::FILE* file, void (*fnLine)(const char* line, int nUser), int nUser);
int readFileLines(std::FILE* file, std::list<std::string>* pLines);

/// Returns the number of lines, -1 the file does not open, -2 a read fails.
int readFileLines(const std::wstring& path, std::function<void(const char*)> fnLine);
int readFileLines(const std::wstring& path, void (*fnLine)(const char* line, int nUser), int nUser);
int readFileLines(const std::wstring& path, std::list<std::string>* pLines);

int readFileLines(const std::string& path, std::function<void(const char*)> fnLine);
int readFileLines(const std::string& path, void (*fnLine)(const char* line, int nUser), int nUser);
int readFileLines(const std::string& path, std::list<std::string>* pLines);

/// Reads a file of up to 16 MiB in UTF-8, GBK or, with a mark, UTF-16, and gives its lines in UTF-8, each ended with
/// "\r\n" unless `bNoLineEnd`. Returns 0, -1 it cannot be read (or `pLines` is null), -2 it holds fewer than 2 bytes,
/// -3 its encoding is not recognised, -4 it does not convert.
int readTextFile(const std::wstring& path, std::list<std::string>* pLines, bool bNoLineEnd);
int readTextFile(const std::string& path, std::list<std::string>* pLines, bool bNoLineEnd);

/// Writes those lines to `out`. Returns 0 or -1.
int readTextFile(const std::wstring& path, std::iostream& out, bool bNoLineEnd);
int readTextFile(const std::string& path, std::iostream& out, bool bNoLineEnd);

}  // namespace quarn
