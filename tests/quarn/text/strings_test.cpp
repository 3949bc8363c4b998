#include "quarn/text/strings.h"

#include <climits>
#include <regex>

#include "quarn/text/numbers.h"
#include "quarn/text/split.h"
#include "support/support.h"

namespace quarn {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

TEST(Strings, CaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(toLower("@AZ[É"), "@az[É");
    EXPECT_EQ(toUpper(L"`az{é\x161"), L"`AZ{é\x161");
    char narrow[] = "aB";
    EXPECT_STREQ(toUpper(narrow), "AB");
    EXPECT_EQ(toLower(static_cast<wchar_t*>(nullptr)), nullptr);
}

TEST(Strings, Trim) {
    EXPECT_EQ(trim("  a b\t"), "a b");
    EXPECT_EQ(trim(L"\t \t"), L"");
    EXPECT_EQ(trim("\na\r"), "\na\r");
    EXPECT_EQ(trim(" \xD6\xD0 "), "中");
    EXPECT_EQ(trim(" \x80 "), "");
    wchar_t wide[] = L" ab ";
    EXPECT_STREQ(trim(wide), L"ab");
    EXPECT_EQ(trimLineEnd("\nx \r\n\r"), "\nx ");
    char lineEnd[] = "\r\n";
    EXPECT_STREQ(trimLineEnd(lineEnd), "");
}

TEST(Strings, RemoveAndReplaceWorkOnCharactersNotBytes) {
    // The second byte of this GBK character is a backslash.
    EXPECT_EQ(removeChar("\x81\x5C\\", '\\'), "乗");
    EXPECT_EQ(replaceString("\x81\x5C\\", "\\", "/"), "乗/");
    EXPECT_EQ(removeChars("a-b:c-é", {'-', ':', '\xE9'}), "abcé");
    EXPECT_EQ(replaceString("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceString(L"a.b.c", L".", L"..", true), L"a..b..c");
    EXPECT_EQ(replaceString("a.b.c", ".", "-", false), "a-b.c");
    EXPECT_EQ(replaceString("abc", "", "-"), "abc");
    EXPECT_EQ(replaceString("abc", "b", "\x80"), "");
}

TEST(Split, AtADelimiter) {
    std::vector<std::string> pieces{"old"};
    EXPECT_EQ(splitString("a,,b,", ",", &pieces), 4);
    EXPECT_THAT(pieces, ElementsAre("a", "", "b", ""));
    EXPECT_EQ(splitString("", ",", &pieces), 1);
    EXPECT_EQ(splitString("a", "", &pieces), -1);
    EXPECT_EQ(splitString("a", ",", nullptr), -1);
    std::vector<std::wstring> wide;
    EXPECT_EQ(splitString(L" a :: ::b", L"::", &wide, true, true), 2);
    EXPECT_THAT(wide, ElementsAre(L"a", L"b"));
}

TEST(Split, AtAPattern) {
    std::list<std::string> pieces;
    EXPECT_EQ(regexSplit(",a;,b,", "[,;]", pieces), 4);
    EXPECT_THAT(pieces, ElementsAre("", "a", "", "b"));
    EXPECT_EQ(regexSplit("", ",", pieces), 0);
    EXPECT_THROW(regexSplit("a", "(", pieces), std::regex_error);
    std::list<std::wstring> wide;
    EXPECT_EQ(regexSplit(L"中12文", L"\\d+", wide), 2);
    EXPECT_THAT(wide, ElementsAre(L"中", L"文"));
}

TEST(Split, IntoMarkedBlocks) {
    std::map<int, std::string> blocks;
    EXPECT_EQ(extractBlocks("x[a]y[b]", "[", "]", &blocks), 2);
    EXPECT_THAT(blocks, ElementsAre(Pair(1, "[a]"), Pair(5, "[b]")));
    EXPECT_EQ(extractBlocks("|a||b", "|", "|", &blocks), -2);
    EXPECT_THAT(blocks, ElementsAre(Pair(0, "|a|")));
    EXPECT_EQ(extractBlocks("a[[", "[", "", &blocks), 2);
    EXPECT_EQ(extractBlocks("a", "", "", &blocks), 0);
    EXPECT_THAT(blocks, IsEmpty());
    EXPECT_EQ(extractBlocks("a", "[", "]", nullptr), -1);
}

TEST(Numbers, Predicates) {
    for (const std::string& text : {"09afAF"s, "1\0x"s}) EXPECT_TRUE(isHex(text)) << text;
    for (const char* text : {"", "0x1", "g", "-1"}) EXPECT_FALSE(isHex(text)) << text;
    for (const char* text : {"007", "-1", "-"}) EXPECT_TRUE(isDecimal(text)) << text;
    for (const char* text : {"", "+1", "--1", "1 ", "1-"}) EXPECT_FALSE(isDecimal(text)) << text;
    EXPECT_FALSE(isHex(nullptr) || isDecimal(nullptr));
}

TEST(Numbers, ScanStopsAtTheEndsOfInt) {
    std::wstring_view text = L" \n+800x480";
    EXPECT_EQ(scanInt(text), 800);
    EXPECT_EQ(scanInt(text), std::nullopt);
    EXPECT_EQ(text, L"x480");
    EXPECT_EQ(toInt("99999999999999999999999"), INT_MAX);
    EXPECT_EQ(toInt("-2147483649"), INT_MIN);
    EXPECT_EQ(toInt("- 1"), 0);
}

}  // namespace
}  // namespace quarn
