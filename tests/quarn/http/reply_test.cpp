#include "quarn/http/reply.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "support/support.h"

namespace quarn {
namespace {

using namespace std::string_literals;

TEST(HttpReply, DescribesAFileInAHeader) {
    CHttpHeader header;
    const HttpFields extra = {{"accept-ranges", "bytes"}, {"content-type", "image/png"}};
    const std::string expected =
        "HTTP/1.1 206 partial\r\nContent-Type: image/png\r\nContent-Length: 10\r\n"
        "Last-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nETag: 500-784111777\r\nAccess-Control-Allow-Origin: *\r\n"
        "Accept-Ranges: bytes\r\n\r\n";
    EXPECT_EQ(makeFileResponseHeader(206, "text/plain", 500, 10, 784111777, header, &extra), 0);
    EXPECT_EQ(header.toString(), expected);

    const HttpFields forged = {{"A", "1\r\nB: 2"}};
    EXPECT_EQ(makeFileResponseHeader(200, "text/xml", 1, 1, 1, header, &forged), -1);
    EXPECT_EQ(makeFileResponseHeader(200, "text/xml\n", 1, 1, 1, header, nullptr), -1);
    EXPECT_EQ(header.toString(), expected);

    EXPECT_EQ(httpDate(4107542399), "Sun, 28 Feb 2100 23:59:59 GMT");
}

TEST(HttpReply, WritersPrintTheirExactBytes) {
    const std::string body = "a\0%d"s;
    const std::pair<std::function<int()>, std::string> cases[] = {
        {[&] { return writeTextResponse(404, body); },
         "404 not found\r\nContent-Type: text/plain\r\nContent-Length: 4"},
        {[&] { return writeXmlResponse(500, body); }, "500 null\r\nContent-Type: text/xml\r\nContent-Length: 4"},
        {[&] { return writeFileResponse(200, body, "%s b.bin"); },
         "200 ok\r\nContent-Type: application/octet-stream\r\nContent-Length: 4\r\nAccept-Ranges: bytes\r\n"
         "Content-Disposition: attachment;filename=\"%s b.bin\""},
    };
    for (const auto& c : cases) {
        const std::time_t before = std::time(nullptr);
        const std::string printed = support::printedBy([&] { EXPECT_EQ(c.first(), 0); });
        const std::time_t stated = std::stoll(printed.substr(printed.rfind('-') + 1));
        EXPECT_GE(stated, before);
        EXPECT_EQ(printed, "HTTP/1.1 " + c.second + "\r\nLast-Modified: " + std::ctime(&stated) + "ETag: 4-" +
                               std::to_string(stated) + "\r\n\r\n" + body);
    }
}

TEST(HttpReply, RefusesAFileNameThatWouldLeaveItsQuotes) {
    for (const std::string& name : {"a\rb"s, "a\nb"s, "a\0b"s, "a\"b"s}) {
        EXPECT_EQ(support::printedBy([&] { EXPECT_EQ(writeFileResponse(200, "x", name), -1); }), "");
    }
}

TEST(HttpReplyDeathTest, ReportsAReplyThatWasNotWritten) {
    EXPECT_EXIT(std::_Exit(std::freopen("/dev/full", "w", stdout) ? -writeTextResponse(200, "x") : 2),
                testing::ExitedWithCode(1), "");
}

TEST(HttpReply, ReadsTheFileNameOfADisposition) {
    const std::tuple<std::string, int, std::string> cases[] = {
        {"", -1, "old"},
        {"attachment; filename = a", -2, "old"},
        {"attachment; filename=\"\" a\"; size=1", 0, " a"},
        {"attachment; filename=a; size=1", 0, "a; size=1"},
        {"attachment; filename=", 0, ""},
    };
    for (const auto& [value, code, expected] : cases) {
        CHttpHeader header;
        header.setHeader("Content-Disposition", value);
        std::string name = "old";
        EXPECT_EQ(fileNameFromDisposition(header, name), code) << value;
        EXPECT_EQ(name, expected);
    }
}

}  // namespace
}  // namespace quarn
