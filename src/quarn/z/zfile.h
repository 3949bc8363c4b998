// Compressing and decompressing files in one call. Any result of a callback that is not negative counts as all taken.
//
// A destination that is the source itself counts as one that does not open, and a destination that fails when it is
// closed as one that refused output.
#pragma once

#include <cstdio>
#include <string>

#include "quarn/output.h"

namespace quarn {

// The stream forms read from the present position of `file`.

/// An empty rest gives no output at all.
/// Returns 0, -1 no file or callback, -2 unfit window bits or no memory, -3 a read fails, -4 zlib failed, -5 the
/// callback refused.
int deflateStream(std::FILE* file, FuncOnByteOutput funcOnOutput, int windowBits);

/// The header carries the file's time of writing. An empty rest gives the empty deflate data 03 00, unlike
/// `gzipString`.
/// Returns 0, -1 no file or callback, -2 its status cannot be read, -3 the header was refused or a read fails, -4
/// unfit window bits or no memory, -5 zlib failed, -6 the callback refused data, -7 it refused the trailer.
int gzipStream(std::FILE* file, FuncOnByteOutput funcOnOutput, int windowBits);

/// Stops at the end of the deflate data. Returns as `deflateStream`, or -6 when the file ends first.
int inflateStream(std::FILE* file, FuncOnByteOutput funcOnOutput, int windowBits);

/// Each runs its stream form. Returns 0, -1 no callback, -2 `src` does not open, or the stream form's code minus 100.
int deflateFile(const std::wstring& src, FuncOnByteOutput funcOnOutput, int windowBits);
int gzipFile(const std::wstring& src, FuncOnByteOutput funcOnOutput, int windowBits);
int inflateFile(const std::wstring& src, FuncOnByteOutput funcOnOutput, int windowBits);

/// Returns 0, -1 `src` does not convert, or the wide form's code minus 100.
int deflateFile(const std::string& src, FuncOnByteOutput funcOnOutput, int windowBits);
int gzipFile(const std::string& src, FuncOnByteOutput funcOnOutput, int windowBits);
int inflateFile(const std::string& src, FuncOnByteOutput funcOnOutput, int windowBits);

/// Returns 0, -1 `dst` does not open, or the wide callback form's code minus 1000; `dst` is then removed.
int deflateFile(const std::wstring& src, const std::wstring& dst, int windowBits);
int gzipFile(const std::wstring& src, const std::wstring& dst, int windowBits);
int inflateFile(const std::wstring& src, const std::wstring& dst, int windowBits);

/// Returns 0, -1 `src` does not convert, -2 `dst` does not, or the wide form's code minus 100.
int deflateFile(const std::string& src, const std::string& dst, int windowBits);
int gzipFile(const std::string& src, const std::string& dst, int windowBits);
int inflateFile(const std::string& src, const std::string& dst, int windowBits);

/// Compresses into a `ZFormat` from a position, and at most `length` bytes when that is above 0.
/// Returns 0, -1 no callback, -2 the status of `src` cannot be read, or for the steps of `CZCompress`: -3 `init`, -4
/// reading or `update`, -5 `finish`.
int zcompressFile(int format, const std::string& src, long long offset, int origin, FuncOnOutput funcOnOutput,
                  long long length, int windowBits);
int zcompressFile(int format, const std::string& src, FuncOnOutput funcOnOutput, int windowBits);

/// `dst` is in the system code page.
/// Returns 0, -1 `dst` does not open, or the callback form's code minus 1000; `dst` is then removed.
int zcompressFile(int format, const std::string& src, long long offset, int origin, const std::string& dst,
                  long long length, int windowBits);
int zcompressFile(int format, const std::string& src, const std::string& dst, int windowBits);

/// Returns 0, -1 no callback, or for the steps of `CGunzip`: -2 `init`, -3 reading or `update`, -4 `finish`.
int gunzipFile(const std::string& src, FuncOnOutput funcOnOutput);
/// `dst` is created with its folder. Returns 0, -1 it does not open, -2 any other failure; what was written stays.
int gunzipFile(const std::string& src, const std::string& dst);

}  // namespace quarn
