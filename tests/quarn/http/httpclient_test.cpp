#include "quarn/http/httpclient.h"

#include "quarn/http/fields.h"
#include "quarn/http/peers.h"

namespace quarn {
namespace {

using detail::fieldValue;
using support::contentOf;
using support::noise;
using support::put;
using testing::ContainsRegex;

std::string gzipped(const std::string& text) {
    put("plain", text);
    return support::outputOf("gzip -c plain");
}

class HttpWithAiohttp : public WithAiohttp {
protected:
    /// How the body reached the server, which must have decoded it to `expected`.
    std::string postArrivesAs(const std::string& expected) {
        std::string echoed;
        EXPECT_EQ(client.post(url("/echo"), echoed, 0, response), 0);
        EXPECT_TRUE(echoed == expected) << echoed.size() << " bytes";
        return fieldValue(response, "Came-As");
    }

    CHttpClientV1 client;
    CHttpHeader response;
};

TEST_F(HttpWithAiohttp, ReceivesChunksInEveryContentCoding) {
    const std::string content = noise(300000) + std::string(300000, 'a');
    put("content", content);
    for (const std::string coding : {"identity", "gzip", "deflate"}) {
        std::string body = "old";
        EXPECT_EQ(client.get(url("/chunked/" + coding + "/content"), body, 0, response), 0);
        EXPECT_TRUE(body == content) << coding;
        EXPECT_EQ(fieldValue(response, "Transfer-Encoding"), "chunked");
        EXPECT_EQ(fieldValue(response, "Content-Encoding"), coding == "identity" ? "" : coding);
    }
}

TEST_F(HttpWithAiohttp, SendsBodiesLargerThanTheSendBuffer) {
    const std::string content = noise(8 << 20);
    client.setBodyData(content, kContentBinary);
    EXPECT_EQ(postArrivesAs(content), "application/octet-stream gzip -");
    client.setGzip(false);
    EXPECT_EQ(postArrivesAs(content), "application/octet-stream - -");

    put("content", content);
    client.reset();
    client.setBodyFile("content", kContentXml);
    EXPECT_EQ(postArrivesAs(content), "text/xml gzip chunked");
    client.setGzip(false);
    EXPECT_EQ(postArrivesAs(content), "text/xml - -");
}

TEST_F(HttpWithAiohttp, SendsAFormTwiceAndAnEmptyFile) {
    client.addUrlParams({{"b", "2"}, {"a", "1"}});
    EXPECT_EQ(postArrivesAs("a=1&b=2"), "application/x-www-form-urlencoded gzip -");
    EXPECT_EQ(postArrivesAs("a=1&b=2"), "application/x-www-form-urlencoded gzip -");

    put("empty", "");
    client.reset();
    client.setBodyFile("empty", kContentText);
    EXPECT_EQ(postArrivesAs(""), "text/plain gzip chunked");
    client.setGzip(false);
    EXPECT_EQ(postArrivesAs(""), "text/plain - -");
}

TEST_F(HttpWithAiohttp, AFileEndsWithTheBodyUnlessOnlyAPartWasAskedFor) {
    put("digits", "0123456789");
    const struct {
        int type, start, length;
        std::string content;
        std::int64_t lastProgress;
    } cases[] = {
        {kHttpGet, 0, -1, "0123456789", 10},      {kHttpGet, 4, -1, "....456789", 10},
        {kHttpGet, 4, 3, "....456.......", 7},    {kHttpGet, -1, -1, "0123456789", 10},
        {kHttpHead, 0, -1, "..............", -1},
    };
    for (const auto& c : cases) {
        put("out", "..............");
        std::int64_t progress = -1;
        client.setRange(c.start, c.length);
        EXPECT_EQ(client.requestToFile(c.type, url("/file/digits"), "out", response,
                                       [&](std::int64_t position) { return progress = position, -1; }),
                  0);
        EXPECT_EQ(contentOf("out"), c.content);
        EXPECT_EQ(progress, c.lastProgress);
    }
}

class HttpClient : public support::InTempFolder {
protected:
    CHttpClientV1 client;
    CHttpHeader response;
};

TEST_F(HttpClient, AStringTakesUpToItsLimitOfDecodedBytes) {
    const std::string large = noise(100000);
    const std::tuple<std::string, int, int, std::string> cases[] = {
        {replyWith("0123456789"), 10, 0, "0123456789"},
        {replyWith("0123456789"), 9, -5, ""},
        {replyWith("coded", "Content-Encoding: br\r\n"), 0, 0, "coded"},
        {replyWith(support::fromHex("4b4c4a0600"), "Content-Encoding: Deflate\r\n"), 3, 0, "abc"},
        {replyWith(gzipped("0123456789"), "Content-Encoding: GZIP\r\n"), 9, -7, ""},
        {replyWith(gzipped(large), "Content-Encoding: gzip\r\n"), 9, -6, ""},
    };
    for (const auto& [reply, limit, result, expected] : cases) {
        const CannedServer server({reply});
        std::string body = "old";
        EXPECT_EQ(client.get(server.url(), body, limit), result);
        EXPECT_EQ(body, expected);
    }
}

TEST_F(HttpClient, AFailureNamesItsStepAndCutsNoFile) {
    std::string damaged = gzipped("text");
    damaged.back() ^= 1;
    const struct {
        std::string reply;
        int result;
        std::string printed, content;
    } cases[] = {
        {replyWith("gone", "", 404), -33, "\nhttp client open error -13\n$", "......"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nab", -36, "\nhttp client read error -4\n$", "ab...."},
        {replyWith("not in gzip", "Content-Encoding: gzip\r\n"), -38,
         "quarn/http/httpexecutor,line [0-9]+,quarn::CHttpExecutor::execute\\(\\): szRecvBuffer\\(11\\)=\n0000H: 6E "
         "6F ",
         "......"},
        {replyWith(damaged, "Content-Encoding: gzip\r\n"), -39, "zcompress finish error -5\n$", "text.."},
        // Ends in a sync flush, and not in a final block.
        {replyWith(support::fromHex("2a49ad2801000000ffff"), "Content-Encoding: deflate\r\n"), -39,
         "zcompress finish error -5\n$", "text.."},
    };
    for (const auto& c : cases) {
        const CannedServer server({c.reply});
        put("out", "......");
        EXPECT_THAT(support::printedBy([&] { EXPECT_EQ(client.post(server.url(), "out"), c.result); }),
                    ContainsRegex(c.printed));
        EXPECT_EQ(contentOf("out"), c.content);
    }

    const CannedServer server({replyWith("x"), replyWith("x")});
    EXPECT_EQ(client.get(server.url(), "out/below"), -102);
    EXPECT_EQ(client.get(server.url(), support::fullFile().string()), -37);
    EXPECT_EQ(client.execute(kHttpGet, server.url(), {}, response), -2);
}

TEST_F(HttpClient, AnotherThreadStopsOnlyTheRunningTransfer) {
    const std::string content = noise(200000), old(300000, '.');
    const CannedServer server(
        {replyWith(content), replyWith(gzipped(content), "Content-Encoding: gzip\r\n"), replyWith(content)});
    std::int64_t written = 0;
    const auto stopAtOnce = [&](std::int64_t position) {
        written = position;
        std::thread([&] { client.stop(); }).join();
        return 0;
    };
    put("out", old);
    EXPECT_EQ(client.get(server.url(), "out", stopAtOnce), 0);
    EXPECT_LE(written, 16384);
    EXPECT_TRUE(contentOf("out") == content.substr(0, written) + old.substr(written));

    std::string body;
    EXPECT_EQ(client.get(server.url(), body, 0, stopAtOnce), -7);
    EXPECT_EQ(client.get(server.url(), "new/folder/out"), 0);
    EXPECT_TRUE(contentOf("new/folder/out") == content);
}

}  // namespace
}  // namespace quarn
