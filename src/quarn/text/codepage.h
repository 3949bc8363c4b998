// Conversions by code page. The system code page ("ansi", "tchar") is UTF-8 whatever the locale. Between UTF-8 and
// wide text nothing fails: what is not well formed becomes U+FFFD.
#pragma once

#include <forward_list>
#include <string>

#include "quarn/text/encoding.h"

namespace quarn {

inline constexpr int kSystemCodePage = 0;
inline constexpr int kUtf8CodePage = 65001;
inline constexpr int kGb18030CodePage = 54936;

/// Returns 0, or -1 for an encoding without a code page or a null `pCodePage`.
int getCodePage(EnumEncodingType type, int* pCodePage);

/// The whole text, zero bytes included.
std::wstring string2wstring(const std::string& text);
std::string wstring2string(const std::wstring& text);

/// Converts `text` up to its first zero byte; `output` is empty when that fails. Equal code pages copy all of it.
void convertCodePage(std::string& output, int toCodePage, int fromCodePage, const std::string& text);
std::string ansiToUtf8(const std::string& text);
std::string utf8ToAnsi(const std::string& text);

/// Converts zero-terminated texts and owns the results until it is destroyed. Null gives null.
class strconv_t {
public:
    strconv_t() = default;
    strconv_t(const strconv_t&) = delete;
    strconv_t& operator=(const strconv_t&) = delete;

    const wchar_t* utf8_to_wchar(const char* text);
    const char* wchar_to_utf8(const wchar_t* text);

    const char* ansi_to_tchar(const char* text) { return text; }
    const wchar_t* ansi_to_wchar(const char* text) { return utf8_to_wchar(text); }
    const char* ansi_to_utf8(const char* text) { return wchar_to_utf8(ansi_to_wchar(text)); }
    const char* utf8_to_ansi(const char* text) { return wchar_to_ansi(utf8_to_wchar(text)); }
    const char* wchar_to_ansi(const wchar_t* text) { return wchar_to_utf8(text); }

    const char* tchar_to_ansi(const char* text) { return text; }
    const wchar_t* tchar_to_wchar(const char* text) { return ansi_to_wchar(text); }
    const char* tchar_to_utf8(const char* text) { return ansi_to_utf8(text); }
    const char* utf8_to_tchar(const char* text) { return utf8_to_ansi(text); }
    const char* wchar_to_tchar(const wchar_t* text) { return wchar_to_ansi(text); }

private:
    std::forward_list<std::string> m_narrowTexts;
    std::forward_list<std::wstring> m_wideTexts;
};

}  // namespace quarn
