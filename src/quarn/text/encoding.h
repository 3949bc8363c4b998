// Telling encodings apart by content, and converting between them. A conversion that fails leaves its output alone.
#pragma once

#include <string>

namespace quarn {

enum EnumEncodingType : int {
    kEncodingAscii = 0,
    kEncodingUtf8 = 1,
    kEncodingGbk = 2,
    kEncodingUtf16LE = 3,
    kEncodingUtf16BE = 4,
    kEncodingUnknown = 5,
};

/// The converter's name for an encoding. Returns 0, or -1 when it has none.
int getEncodingName(EnumEncodingType type, std::string& name);

/// Returns 0, or -1 when a byte is 0x80 or above.
int checkAscii(const std::string& text);
/// Checks the shape only: sequences of up to six bytes, overlong forms and surrogates pass.
/// Returns 0, or for the first fault -1 (bad lead byte), -2 (cut short), -3 (bad continuation byte).
int checkUtf8(const std::string& text);
/// Returns 0, or for the first fault -1 (bad lead byte), -2 (cut short), -3 (bad trail byte).
int checkGbk(const std::string& text);
/// The first of ASCII, UTF-8 and GBK that fits the whole text, else `kEncodingUnknown`.
EnumEncodingType detectEncoding(const std::string& text);

/// Converts between encodings named as iconv names them; failures of iconv are told on standard error.
/// Returns 0, -1 an empty name, -2 no converter for the pair, -3 no memory, -4 the text does not convert.
int iconvConvert(const std::string& from, const std::string& to, const std::string& input, std::string& output);
/// Returns -63 for an encoding without a name, else as `iconvConvert`.
int convertEncoding(EnumEncodingType from, EnumEncodingType to, const std::string& input, std::string& output);
/// Empty on failure.
std::string gbkToUtf8(const std::string& text);
std::string utf8ToGbk(const std::string& text);

// The wide side of the next three is UCS-2: a character beyond U+FFFF does not convert.

/// Returns 0, -1 the encoding is not recognised, or the code of `iconvConvert` minus 32.
int toUtf16Bytes(const std::string& input, std::string& output, bool bLittleEndian);
/// Widens ASCII, UTF-8 or GBK; with the flag clear the characters come out byte-swapped.
/// Returns 0, or the code of `toUtf16Bytes` minus 16.
int toWstring(const std::string& input, std::wstring& output, bool bLittleEndian = true);
/// Returns 0, -1 the encoding has no name, or the code of `iconvConvert` minus 32.
int fromWstring(const std::wstring& input, std::string& output, EnumEncodingType type = kEncodingUtf8,
                bool bLittleEndian = true);

namespace detail {

/// `iconvConvert` without its messages.
int iconvQuietly(const std::string& from, const std::string& to, const std::string& input, std::string& output);

}  // namespace detail
}  // namespace quarn
