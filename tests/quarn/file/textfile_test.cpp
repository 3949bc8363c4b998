#include "quarn/file/textfile.h"

#include <sstream>

#include "support/support.h"

namespace quarn {
namespace {

using namespace std::string_literals;
using namespace support;
using testing::ElementsAre;
using TextFile = InTempFolder;

TEST(ByteOrderMark, IsRecognised) {
    const struct {
        std::string data;
        int length;
        std::string name;
        int encoding;
    } cases[] = {{"\xEF\xBB\xBFz", 3, "UTF-8", 1},
                 {"\xFF\xFEz\0"s, 2, "UTF-16LE", 3},
                 {"\xFE\xFF", 2, "UTF-16BE", 4},
                 {"\xFF\xFE\0\0"s, 4, "UTF-32LE", 5},
                 {"\0\0\xFE\xFF"s, 4, "UTF-32BE", 5},
                 {"\xEF\xBB", 0, "old", 5},
                 {"\xFF", -1, "old", 5}};
    for (const auto& row : cases) {
        std::string name = "old";
        int encoding = -1;
        EXPECT_EQ(detectBom(row.data, name), row.length);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(detectBomEncoding(row.data, &encoding), row.length);
        EXPECT_EQ(encoding, row.encoding);
    }
}

TEST_F(TextFile, IsReadInEveryEncodingWithLinesOfAnyLength) {
    const std::string longLine(1 << 20, 'x');
    put("plain", "中文\r\n\r\n" + longLine + "\nend");
    put("marked", "\uFEFF" + contentOf("plain"));
    for (const char* command : {"cat plain", "cat marked", "iconv -f UTF-8 -t GBK plain",
                                "iconv -f UTF-8 -t UTF-16LE marked", "iconv -f UTF-8 -t UTF-16BE marked"}) {
        put("目录/文本.txt", outputOf(command));
        std::list<std::string> lines{"old"};
        EXPECT_EQ(readTextFile(L".\\目录\\文本.txt", &lines, true), 0) << command;
        EXPECT_TRUE(lines == std::list<std::string>({"中文", longLine, "end"})) << command;
        std::stringstream stream;
        EXPECT_EQ(readTextFile("目录\\文本.txt", stream, false), 0) << command;
        EXPECT_TRUE(stream.str() == "中文\r\n" + longLine + "\r\nend\r\n") << command;
    }
}

TEST_F(TextFile, FailsWithTheCodeOfItsStep) {
    std::list<std::string> lines{"old"};
    const std::pair<std::string, int> cases[] = {
        {std::string(16 * 1024 * 1024 + 1, 'x'), -1}, {"", -2}, {"x", -2}, {"\x80\x80", -3}, {"\xFF\xFE\0\0"s, -3}};
    for (const auto& [content, code] : cases) {
        put("f", content);
        EXPECT_EQ(readTextFile("f", &lines, true), code - 100);
    }
    EXPECT_THAT(lines, ElementsAre("old"));

    put("f", "\xFF\xFEx");
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(readTextFile(L"f", &lines, true), -4); }), "encode error\n");
    std::stringstream stream;
    EXPECT_EQ(readTextFile("f", stream, true), -101);
}

TEST_F(TextFile, LinesComeWithoutMarkAndInPiecesOf4095Bytes) {
    put("f", "\r\n\uFEFFone\r\n\n\uFEFFtwo\n" + std::string(5000, 'x'));
    std::list<std::string> lines{"old"};
    EXPECT_EQ(readFileLines(L"f", &lines), 4);
    EXPECT_THAT(lines, ElementsAre("one", "\uFEFFtwo", std::string(4095, 'x'), std::string(905, 'x')));

    static int sum;
    sum = 0;
    const auto add = [](const char*, int user) { sum += user; };
    EXPECT_EQ(readFileLines("f", add, 10), 0);
    EXPECT_EQ(sum, 40);
    EXPECT_EQ(readFileLines("missing", &lines), -101);
    EXPECT_EQ(readFileLines(L"/proc/self/mem", &lines), -2);
    EXPECT_EQ(readFileLines(static_cast<std::FILE*>(nullptr), &lines), -1);
}

}  // namespace
}  // namespace quarn
