#include "quarn/text/format.h"

#include <climits>

#include "quarn/text/print.h"
#include "support/support.h"

namespace quarn {
namespace {

#define EXPECT_LIKE_PRINTF(...)                                \
    do {                                                       \
        char expected[200];                                    \
        std::snprintf(expected, sizeof expected, __VA_ARGS__); \
        EXPECT_EQ(format(__VA_ARGS__), expected);              \
    } while (false)

TEST(Format, AgreesWithPrintf) {
    EXPECT_LIKE_PRINTF("0X%X,0X%X,0X%X,0X%X", 1, 255, INT_MIN, -1);
    EXPECT_LIKE_PRINTF("%d|%5d|%-5d|%05d|%+d|%.3d|%*d|%*d", -7, 7, 7, -7, 7, 7, 4, 7, -4, 7);
    EXPECT_LIKE_PRINTF("%lld|%llu|%zu|%#o|%hhx|%hd", LLONG_MIN, ULLONG_MAX, sizeof(int), 8, -1, 65535);
    EXPECT_LIKE_PRINTF("%f|%.2e|%g|%8.3f|%a|%La", 1.5, 12345.678, 0.1f, -2.0, 1.0, 1.0L);
    EXPECT_LIKE_PRINTF("%s|%6s|%-6s|%.2s|%.*s|%c|%3c|100%%", "a", "bc", "de", "fgh", 1, "ij", 'k', 'l');
    const char text[] = "a";
    EXPECT_LIKE_PRINTF("%p|%p", static_cast<void*>(stdout), text);
}

TEST(Format, TakesNarrowAndWideTextsOfAnyLength) {
    EXPECT_EQ(format(L"%s\\%s\\", L"Q5", std::wstring(L"8\xD800")), L"Q5\\8\xD800\\");
    EXPECT_EQ(format(L"%s=%d", "中", 5), L"中=5");
    EXPECT_EQ(format("%ls %s", L"中😀", std::string("é")), "中😀 é");
    EXPECT_EQ(format("<%s>", std::string(100000, 'x')).size(), 100002u);
}

TEST(Format, LeavesAPatternWithoutArgumentsAloneAndGivesNothingForABadOne) {
    EXPECT_EQ(format("%d %%"), "%d %%");
    EXPECT_EQ(format(static_cast<const char*>(nullptr), 1), "");
    for (const char* pattern : {"a%d %d", "a%s", "a%f", "a%n", "a%", "a%*d"})
        EXPECT_EQ(format(pattern, 1), "") << pattern;
}

TEST(Print, WritesWideTextAsUtf8InTheCLocale) {
    EXPECT_EQ(support::printedBy([] { print("name = %ls 100%%\r\n", L"面板"); }), "name = 面板 100%\r\n");
    EXPECT_EQ(support::errorsPrintedBy([] { printError("%d\n", -3); }), "-3\n");
}

TEST(Print, TracesABuffer) {
    EXPECT_EQ(support::printedBy([] { printBufferTrace("quarn/x", "quarn::f", "p", "0123456789abcdef\xFF", 12); }),
              "quarn/x,line 12,quarn::f(): p(17)=\n"
              "0000H: 30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66 \n"
              "0010H: FF \n");
}

}  // namespace
}  // namespace quarn
