// Writing files. What was written before a failure stays. Narrow paths are as in file.h.
#pragma once

#include <string>

namespace quarn {

/// Returns `len`, -1 null data, a length below 1 or of 2 GiB, or a negative descriptor, -2 not all was written.
int writeToFile(const void* data, int len, int fd);
int writeToFile(const std::string& data, int fd);

/// Makes the data the whole content of a file, which is created with its folder when missing.
/// Returns 0, -1 null data or a size that is negative or reaches 2 GiB, -2 the folder cannot be made, -3 the file
/// does not open, -4 not all was written, -5 its status cannot be read, -6 it cannot be cut to the size.
int writeFile(const char* data, int nSize, const std::wstring& path);
int writeFile(const char* data, int nSize, const std::string& path);
int writeFile(const std::string& data, const std::wstring& path);
int writeFile(const std::string& data, const std::string& path);

}  // namespace quarn
