#include "quarn/text/encoding.h"

#include <cstring>

#include "quarn/text/codepage.h"
#include "support/support.h"

namespace quarn {
namespace {

using namespace std::string_literals;
using support::errorsPrintedBy;
using testing::MatchesRegex;

const std::string kGbk = "\xD6\xD0\xCE\xC4";  // 中文

TEST(Encoding, IsToldByContent) {
    const struct {
        std::string text;
        int ascii, utf8, gbk;
        EnumEncodingType type;
    } cases[] = {
        {"", 0, 0, 0, kEncodingAscii},
        {"\xC3\xB6", -1, 0, 0, kEncodingUtf8},
        {"\xFC\x80\x80\x80\x80\x80", -1, 0, -1, kEncodingUtf8},
        {"\xB0\xA1", -1, -1, 0, kEncodingGbk},
        {"\xE4\xB8", -1, -2, 0, kEncodingGbk},
        {"\xC3\x7F", -1, -3, 0, kEncodingGbk},
        {"\x80", -1, -1, -1, kEncodingUnknown},
        {"a\xFE", -1, -1, -2, kEncodingUnknown},
        {"\xC3\x3F", -1, -3, -3, kEncodingUnknown},
        {"\xC3\xFF", -1, -3, -3, kEncodingUnknown},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(support::toHex(row.text));
        EXPECT_EQ(checkAscii(row.text), row.ascii);
        EXPECT_EQ(checkUtf8(row.text), row.utf8);
        EXPECT_EQ(checkGbk(row.text), row.gbk);
        EXPECT_EQ(detectEncoding(row.text), row.type);
    }
}

TEST(Encoding, WidensAndNarrows) {
    std::wstring wide;
    for (const std::string& text : {"中文"s, kGbk}) {
        EXPECT_EQ(toWstring(text, wide), 0);
        EXPECT_EQ(wide, L"中文");
    }
    EXPECT_EQ(toWstring("a\0"s, wide, false), 0);
    EXPECT_EQ(wide, L"\x6100\0"s);
    EXPECT_EQ(toWstring("", wide), 0);
    EXPECT_EQ(wide, L"");

    std::string narrow;
    EXPECT_EQ(fromWstring(L"中文", narrow, kEncodingGbk), 0);
    EXPECT_EQ(narrow, kGbk);
    EXPECT_EQ(fromWstring(L"\x2D4E", narrow, kEncodingUtf8, false), 0);
    EXPECT_EQ(narrow, "中");
    EXPECT_EQ(gbkToUtf8(kGbk), "中文");
    EXPECT_EQ(utf8ToGbk("中文"), kGbk);
}

TEST(Encoding, FailsWithItsCodeAndLeavesTheOutput) {
    std::wstring wide = L"old";
    std::string narrow = "old";
    EXPECT_EQ(toWstring("\x80", wide), -17);
    for (const std::string& rest : {"😀b"s, "\U000E0041b"s}) {
        EXPECT_THAT(errorsPrintedBy([&] { EXPECT_EQ(toWstring("a" + rest, wide), -52); }),
                    MatchesRegex("iconv failed!\\(84:.+\\)---" + rest + "\n"));
    }
    EXPECT_EQ(fromWstring(L"😀", narrow), -36);
    EXPECT_EQ(fromWstring(L"a", narrow, kEncodingUnknown), -1);
    EXPECT_EQ(convertEncoding(kEncodingUnknown, kEncodingUtf8, "a", narrow), -63);
    EXPECT_EQ(iconvConvert("", "UTF-8", "a", narrow), -1);
    EXPECT_THAT(errorsPrintedBy([&] { EXPECT_EQ(iconvConvert("NONE", "GBK", "a", narrow), -2); }),
                MatchesRegex("iconv_open failed!\\(22:.+, NONE->GBK\\)\n"));
    EXPECT_EQ(wide, L"old");
    EXPECT_EQ(narrow, "old");

    EXPECT_EQ(iconvConvert("utf-8", "UTF-8", "\xFF", narrow), 0);
    EXPECT_EQ(narrow, "\xFF");
}

TEST(CodePage, TheSystemsIsUtf8AndWideTextIsUtf16) {
    EXPECT_EQ(string2wstring("é\0😀"s), L"é\0\xD83D\xDE00"s);
    EXPECT_EQ(wstring2string(L"é\0\xD83D\xDE00😀"s), "é\0😀😀"s);
    EXPECT_EQ(wstring2string(L"\xD83Dx\xDE00"), "\uFFFDx\uFFFD");
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8"}) {
        EXPECT_EQ(string2wstring(bad), std::wstring(std::strlen(bad), 0xFFFD));
    }
}

TEST(CodePage, ConvertsUpToTheFirstZeroByte) {
    int gb18030 = 0;
    ASSERT_EQ(getCodePage(kEncodingGbk, &gb18030), 0);
    EXPECT_EQ(getCodePage(kEncodingUtf16LE, &gb18030), -1);
    std::string output;
    convertCodePage(output, gb18030, kUtf8CodePage, "中文😀\0x"s);
    EXPECT_EQ(output, kGbk + "\x94\x39\xFC\x36");
    convertCodePage(output, gb18030, gb18030, "a\0b"s);
    EXPECT_EQ(output, "a\0b"s);
    EXPECT_EQ(errorsPrintedBy([&] { convertCodePage(output, 12345, 0, "a"); }), "");
    EXPECT_EQ(output, "");
    EXPECT_EQ(ansiToUtf8("é\0b"s), "é");
}

TEST(CodePage, AConverterKeepsEveryResultAlive) {
    strconv_t converter;
    const char* first = converter.wchar_to_utf8(L"é");
    const wchar_t* second = converter.tchar_to_wchar("中");
    for (int more = 0; more < 100; ++more) EXPECT_STREQ(converter.utf8_to_tchar("x"), "x");
    EXPECT_STREQ(first, "é");
    EXPECT_STREQ(second, L"中");
    EXPECT_EQ(converter.ansi_to_tchar(first), first);
    EXPECT_EQ(converter.ansi_to_utf8(nullptr), nullptr);
}

}  // namespace
}  // namespace quarn
