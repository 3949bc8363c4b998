#include "quarn/http/httpheader.h"

#include "support/support.h"

namespace quarn {
namespace {

using namespace std::string_literals;

TEST(HttpHeader, KeepsEachNameOnceInItsUsualSpelling) {
    CHttpHeader header;
    EXPECT_EQ(header.toString(), "  HTTP/2.0\r\n\r\n");
    header.setRequestLine("GET", "/a", 11);
    header.setHeader("content-length", "1");
    header.setHeader("x-OWN", "2");
    header.setHeader("REFRESH", "3");
    header.setHeader("CONTENT-LENGTH", "4");
    header.setHeader("X-Own", "5");
    EXPECT_EQ(support::printedBy([&] { header.print(); }),
              "<----------\nGET /a HTTP/1.1\r\nContent-Length: 4\r\nx-OWN: 5\r\nrefresh: 3\r\n\r\n-------->\n");

    header.clear();
    header.setResponseLine(10, -5, "odd");
    EXPECT_EQ(header.toString(), "HTTP/1.0 -5 odd\r\n\r\n");
}

TEST(HttpHeader, RefusesWhatIsEmptyOrWouldAddALine) {
    CHttpHeader header;
    for (const std::string& bad : {""s, "a\rb"s, "a\nb"s, "a\0b"s}) {
        EXPECT_EQ(header.setHeader(bad, "v"), -1);
        EXPECT_EQ(header.setHeader("n", bad), -1);
        EXPECT_EQ(header.setRequestLine(bad, "/", 11), -1);
        EXPECT_EQ(header.setRequestLine("GET", bad, 11), -1);
        EXPECT_EQ(header.setResponseLine(11, 200, bad), -1);
    }
    EXPECT_EQ(header.setRequestLine("GET", "/", 0), -1);
    EXPECT_EQ(header.setResponseLine(21, 200, "ok"), -1);
    EXPECT_EQ(header.toString(), CHttpHeader().toString());
}

TEST(HttpHeader, GivesOnlyTheStartLineThatItHas) {
    CHttpHeader header;
    std::string method, url, reason;
    int version = 0, status = 0;
    ASSERT_EQ(header.parse("get /a%20b http/1.0"), 0);
    EXPECT_EQ(header.getResponseLine(version, status, reason), -1);
    EXPECT_EQ(header.getReason(reason), -1);
    EXPECT_EQ(header.getRequestLine(method, url, version), 0);
    EXPECT_EQ(std::tie(method, url, version, status), std::tuple("get", "/a b", 10, 0));

    ASSERT_EQ(header.parse("HTTP/2.0 206 Partial Content"), 0);
    EXPECT_EQ(header.getRequestLine(method, url, version), -1);
    EXPECT_EQ(header.getUrl(url), -1);
    EXPECT_EQ(header.getResponseLine(version, status, reason), 0);
    EXPECT_EQ(std::tie(version, status, reason, url), std::tuple(20, 206, "Partial Content", "/a b"));
}

TEST(HttpHeader, ParsesFieldsAsTheyAreWritten) {
    const std::string longValue(1 << 20, 'v');
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.1 200\nLocation:http://x\rhost: \t a \r\n\r\nEmpty:",
         "HTTP/1.1 200 \r\nLocation: http://x\r\nhost: a \r\nEmpty: \r\n\r\n"},
        {"\r\nPUT\t/  HTTP/1.1 and more", "PUT / HTTP/1.1\r\n\r\n"},
        {"http/1.0  404  Not Found \nA:" + longValue, "HTTP/1.0 404 Not Found \r\nA: " + longValue + "\r\n\r\n"},
        {"", "  HTTP/2.0\r\n\r\n"},
    };
    CHttpHeader header;
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(header.parse(text), 0);
        EXPECT_EQ(header.toString(), expected);
    }
}

TEST(HttpHeader, StaysAsItWasWhenALineIsRefused) {
    CHttpHeader header;
    header.setResponseLine(11, 200, "kept");
    for (const char* line : {"GET / HTTP/1.2", "GET / HTTP/2.0", "PATCH / HTTP/1.1", "GET HTTP/1.1", " GET / HTTP/1.1",
                             "HTTP/1.1", "HTTP/1.1 200OK", "HTTP/11 200 OK", "HTTP/1.1 -1 OK"}) {
        EXPECT_EQ(header.parse(line), -2) << line;
    }
    for (const char* line : {"A : b", " A: b", ": b", "A"})
        EXPECT_EQ(header.parse("HTTP/1.1 404\n"s + line), -3) << line;
    EXPECT_EQ(support::printedBy([&] { header.parse("HTTP/1.1 404\nA"); }),
              "invalid param 3: A\nin header:\n------------------\nHTTP/1.1 404\nA\n------------------\n");
    EXPECT_EQ(header.toString(), "HTTP/1.1 200 kept\r\n\r\n");
}

TEST(HttpHeader, ReadsAndRemovesTheFirstOfEqualNames) {
    CHttpHeader header;
    ASSERT_EQ(header.parse("HTTP/1.1 200 OK\nSet-Cookie: a\nset-cookie: b"), 0);
    std::string value;
    for (const char* expected : {"a", "b"}) {
        EXPECT_EQ(header.getHeader("SET-COOKIE", value), 0);
        EXPECT_EQ(value, expected);
        EXPECT_EQ(header.removeHeader("SET-COOKIE"), 0);
    }
    EXPECT_EQ(header.getHeader("Set-Cookie", value), -127);
    EXPECT_EQ(header.removeHeader("Set-Cookie"), 0);
    EXPECT_EQ(header.getHeader("", value), -1);
    EXPECT_EQ(header.removeHeader(""), -1);
}

TEST(HttpHeader, FindsTheFileNameOfAnAttachment) {
    const std::tuple<std::string, int, std::string> cases[] = {
        {"", -1, "old"},
        {"attachment; filename*=UTF-8''a", -2, "old"},
        {"attachment; filename*=UTF-8''a; filename = \"b%20 c\"; size=1", 0, "b%20 c"},
        {"attachment;filename=a.bin; size=1", 0, "a.bin; size=1"},
    };
    for (const auto& [value, code, expected] : cases) {
        CHttpHeader header;
        header.setHeader("Content-Disposition", value);
        std::string name = "old";
        EXPECT_EQ(header.getContentDispositionFilename(name), code) << value;
        EXPECT_EQ(name, expected);
    }
}

}  // namespace
}  // namespace quarn
