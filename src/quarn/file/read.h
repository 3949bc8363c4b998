// Reading files into memory or piece by piece. Narrow paths and origins are as in file.h.
#pragma once

#include <string>

#include "quarn/output.h"

namespace quarn {

/// The `nChunkSize` in which the library itself has `readFile64` offer a file.
inline constexpr int kFilePieceSize = 65536;

/// Reads `nSize` bytes (0 or less: all) from a position into a new buffer, which the caller releases with `free`;
/// when there is nothing to read, `*ppBuf` stays. `nMaxSize` above 0 limits the count.
/// Both forms return the count, -1 a null `ppBuf`, -2 the file cannot be opened or positioned, -3 its size cannot be
/// read, -4 the count would pass `nMaxSize` or reach 2 GiB, -5 no memory, -6 a read fails.
int readFile(const std::wstring& path, int nOffset, int nOrigin, int nSize, char** ppBuf, int nMaxSize);
int readFile(const std::string& path, int nOffset, int nOrigin, int nSize, char** ppBuf, int nMaxSize);
int readFile(const std::wstring& path, char** ppBuf, int nMaxSize);
int readFile(const std::string& path, char** ppBuf, int nMaxSize);

/// The same into a string. All forms return the count, or the code above minus 100 (-105 also when there is no
/// memory for the string).
int readFile(const std::wstring& path, int nOffset, int nOrigin, int nSize, std::string& data, int nMaxSize);
int readFile(const std::string& path, int nOffset, int nOrigin, int nSize, std::string& data, int nMaxSize);
int readFile(const std::wstring& path, std::string& data, int nMaxSize);
int readFile(const std::string& path, std::string& data, int nMaxSize);

/// Reads at most `nSize` bytes from a position.
/// Returns 0, -1 the file cannot be opened or positioned, -2 a read fails, `nSize` is negative or there is no memory.
int readFilePart(const std::wstring& path, long long llOffset, int nOrigin, int nSize, std::string& data);
int readFilePart(const std::string& path, long long llOffset, int nOrigin, int nSize, std::string& data);

/// Offers what the file holds now in pieces of `nChunkSize` and at most one shorter last piece; what is less than
/// `nChunkSize` in all counts as one full piece. When the callback takes less than a piece, the read ends with 0.
/// Returns 0, -1 `nChunkSize` below 1 or no callback, -2 the file cannot be opened or positioned, -3 a read fails or
/// there is no memory for the buffer, -4 the callback refused a full piece, -5 it refused the shorter one.
int readFile64(const std::wstring& path, long long llOffset, int nOrigin, int nChunkSize, FuncOnOutput funcOnOutput);
int readFile64(const std::string& path, long long llOffset, int nOrigin, int nChunkSize, FuncOnOutput funcOnOutput);
int readFile64(const std::wstring& path, int nChunkSize, FuncOnOutput funcOnOutput);
int readFile64(const std::string& path, int nChunkSize, FuncOnOutput funcOnOutput);

/// The same from the position of `fd`, which stays open, and for at most `llMaxLen` bytes when that is above 0.
/// Returns 0, -1 a bad argument, -2 a read or seek fails or there is no memory for the buffer, -3 the callback refused
/// a full piece, -4 the shorter one.
int readFile64(int fd, int nChunkSize, FuncOnOutput funcOnOutput, long long llMaxLen);

}  // namespace quarn
