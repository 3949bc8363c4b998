#include "quarn/text/codepage.h"

#include "platform/unicode.h"
#include "quarn/text/format.h"

namespace quarn {
namespace {

constexpr int kCodePageOfEncoding[] = {kSystemCodePage, kUtf8CodePage, kGb18030CodePage};

bool isUtf8(int codePage) { return codePage == kSystemCodePage || codePage == kUtf8CodePage; }

std::string converterName(int codePage) {
    if (isUtf8(codePage)) return "UTF-8";
    return codePage == kGb18030CodePage ? "GB18030" : format("CP%d", codePage);
}

std::string inCodePage(int toCodePage, int fromCodePage, const std::string& text) {
    if (toCodePage == fromCodePage) return text;
    std::string source = text.substr(0, text.find('\0'));
    if (isUtf8(fromCodePage)) source = wstring2string(string2wstring(source));
    std::string result;
    detail::iconvQuietly(converterName(fromCodePage), converterName(toCodePage), source, result);
    return result;
}

}  // namespace

int getCodePage(EnumEncodingType type, int* pCodePage) {
    if (!pCodePage || type < 0 || type >= std::ssize(kCodePageOfEncoding)) return -1;
    *pCodePage = kCodePageOfEncoding[type];
    return 0;
}

std::wstring string2wstring(const std::string& text) { return platform::fromUtf8(text); }
std::string wstring2string(const std::wstring& text) { return platform::toUtf8(text); }

void convertCodePage(std::string& output, int toCodePage, int fromCodePage, const std::string& text) {
    output = inCodePage(toCodePage, fromCodePage, text);
}

std::string ansiToUtf8(const std::string& text) { return inCodePage(kUtf8CodePage, kSystemCodePage, text); }
std::string utf8ToAnsi(const std::string& text) { return inCodePage(kSystemCodePage, kUtf8CodePage, text); }

const wchar_t* strconv_t::utf8_to_wchar(const char* text) {
    return text ? m_wideTexts.emplace_front(platform::fromUtf8(text)).c_str() : nullptr;
}

const char* strconv_t::wchar_to_utf8(const wchar_t* text) {
    return text ? m_narrowTexts.emplace_front(platform::toUtf8(text)).c_str() : nullptr;
}

}  // namespace quarn
