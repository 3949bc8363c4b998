#include "quarn/http/httpconnector.h"

#include <future>
#include <limits>
#include <semaphore>

#include "quarn/http/peers.h"
#include "quarn/net/fixtures.h"

namespace quarn {
namespace {

using namespace std::string_literals;
using support::Connection;
using support::ScriptedServer;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

const std::string kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n";

/// An interim reply of `size` bytes.
std::string earlyHints(std::size_t size) {
    const std::string start = "HTTP/1.1 103 Early Hints\r\nLink: ";
    return start + std::string(size - start.size() - 4, 'x') + "\r\n\r\n";
}

const std::string kProceed = "HTTP/1.1 100 Continue\r\n\r\n";

std::string proceedTimes(int count) {
    std::string replies;
    for (int at = 0; at < count; ++at) replies += kProceed;
    return replies;
}

/// The bytes of a body, and the result that ended it.
using Body = std::pair<std::string, int>;

class HttpConnector : public support::InTempFolder {
protected:
    int open(const std::string& url, int type = kHttpGet) { return client.open(type, url, response); }

    Body readBody(int pieceSize = 4096) {
        std::string body, piece(pieceSize, '\0');
        int count = 0;
        while ((count = client.read(piece.data(), pieceSize)) > 0) body.append(piece, 0, count);
        return {body, count};
    }

    /// What the server gets, with its own port written as "PORT".
    std::string requestFor(int type, const std::string& target, int status = 200) {
        CannedServer server({replyWith("", "", status)});
        EXPECT_EQ(open(server.url(target), type), 0) << target;
        if (HasFailure()) return {};
        std::string request = server.requests().at(0);
        const std::string port = ':' + std::to_string(server.port());
        if (const std::size_t at = request.find(port); at != std::string::npos)
            request.replace(at, port.size(), ":PORT");
        return request;
    }

    CHttpConnector client;
    CHttpHeader response;
};

TEST_F(HttpConnector, SendsItsFieldsInOrderUntilReset) {
    client.addHeader({{"X-B", "1"}, {"accept-encoding", "br"}, {"X-A", "2"}, {"Empty", ""}, {"Gone", "3"}});
    client.addHeader("X-B", "later");
    client.removeHeader("Gone");
    client.addHeader("Content-Type", "overwritten");
    client.addParam("p", "1");
    client.setBodyData("{}", kContentJson);
    client.setGzip(false);
    client.setRange(100, 50);
    EXPECT_EQ(
        requestFor(kHttpGet, "/a", 206),
        "POST /a?p=1 HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nAccept-Encoding: br\r\nContent-Type: application/json\r\n"
        "Range: bytes=100-149\r\nX-A: 2\r\nX-B: 1\r\nContent-Length: 2\r\n\r\n{}");

    client.reset();
    EXPECT_EQ(readBody(), Body("", -1));
    EXPECT_EQ(requestFor(kHttpPost, ""),
              "GET / HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nAccept-Encoding: gzip, deflate\r\n\r\n");
}

TEST_F(HttpConnector, MergesParametersWithTheQueryAsItWasWritten) {
    client.addUrlParams({{"b", "added"}, {"d", "4"}});
    const std::pair<std::string, std::string> cases[] = {
        {"/p", "/p?b=added&d=4"},
        {"/p?z=%2F&a=x-y&b=own", "/p?a=x-y&b=own&d=4&z=%2F"},
        {"?flag&&c[]=2&c[]=1&d=#top", "/?b=added&c[]=2&c[]=1&d=&flag"},
    };
    for (const auto& [target, sent] : cases)
        EXPECT_THAT(requestFor(kHttpHead, target), StartsWith("HEAD " + sent + ' '));
}

TEST_F(HttpConnector, AProxyGetsTheWholeUrlAndOutlivesAReset) {
    CannedServer proxy({replyWith("")});
    client.setProxy("127.0.0.1", proxy.port());
    client.reset();
    client.addParam("b", "2");
    ASSERT_EQ(open("HTTP://127.0.0.2:81/p?a=1"), 0);
    EXPECT_THAT(proxy.requests().at(0),
                StartsWith("GET HTTP://127.0.0.2:81/p?a=1&b=2 HTTP/1.1\r\nHost: 127.0.0.2:81\r\n"));

    client.setProxy("127.0.0.1", 65536);
    EXPECT_THAT(requestFor(kHttpGet, "/p"), StartsWith("GET /p?b=2 "));
}

TEST_F(HttpConnector, TheLastRangeHolds) {
    const std::tuple<std::int64_t, std::int64_t, std::string> cases[] = {
        {0, 1024, "0-1023"},
        {5'000'000'000, -1, "5000000000-"},
        {2, std::numeric_limits<std::int64_t>::max(), "2-9223372036854775807"},
    };
    for (const auto& [start, length, text] : cases) {
        client.setRange(start, length);
        EXPECT_THAT(requestFor(kHttpGet, "/", 206), HasSubstr("\r\nRange: bytes=" + text + "\r\n"));
    }
    client.setRange(0, 0);
    EXPECT_THAT(requestFor(kHttpGet, "/", 200), Not(HasSubstr("Range")));
}

TEST_F(HttpConnector, RefusesABadRequestBeforeItConnects) {
    CannedServer server({replyWith("")});
    const std::string url = server.url();
    support::put("body", "x");
    const auto nothing = [] {};
    const struct {
        std::function<void()> prepare;
        int type;
        std::string url;
        int result;
    } cases[] = {
        {[&] { client.setBodyData("x", 3), client.setBodyFile("body", 3); }, kHttpPost, url, -1},
        {[&] { client.setBodyFile("body", 3); }, kHttpHead, url, -2},
        {nothing, 3, url, -3},
        {nothing, kHttpGet, "https" + url.substr(4), -4},
        {nothing, kHttpGet, url + "?a=1&a=2", -4},
        {nothing, kHttpGet, url + " HTTP/1.1\r\nX: y", -4},
        {nothing, kHttpGet, "http://127.0.0.1\0"s + url.substr(url.rfind(':')), -4},
        {[&] { client.addParam("a", "1\nX: y"); }, kHttpGet, url, -4},
        {[&] { EXPECT_EQ(client.addHeader("A", "1\r\nX: y"), -1); }, kHttpGet, url, -4},
        {[&] {
             client.addUrlParams({{"x-a", "1"}, {"y-a", "2"}});
         },
         kHttpGet, url, -7},
        {[&] { client.setBodyData("x", 9); }, kHttpPost, url, -8},
        {nothing, kHttpGet, urlOf(server.port() + 65536), -9},
    };
    for (const auto& c : cases) {
        c.prepare();
        EXPECT_EQ(open(c.url, c.type), c.result) << "row " << &c - cases;
        client.reset();
    }
    EXPECT_EQ(client.setBodyData("x", kContentNone), -1);
    EXPECT_EQ(client.setBodyFile("body", kContentNone), -1);
    EXPECT_EQ(client.setBodyFile("missing", kContentText), -1);

    ASSERT_EQ(open(url + "first"), 0);
    EXPECT_THAT(server.requests().at(0), StartsWith("GET /first "));
}

TEST_F(HttpConnector, ReportsAServerThatCannotBeReached) {
    // The server listens on 127.0.0.1 alone.
    const CannedServer server({});
    const std::string url = "http://127.0.0.2:" + std::to_string(server.port());
    const std::size_t descriptors = support::openDescriptors();
    EXPECT_EQ(support::printedBy([&] { EXPECT_EQ(open(url), -9); }), "prepareConnect error -3\n");
    EXPECT_EQ(support::errorsPrintedBy([&] { EXPECT_EQ(open("http:///"), -9); }), "convert  to ip error -2\n");
    EXPECT_EQ(support::openDescriptors(), descriptors);

    std::vector<std::string> addresses, second;
    EXPECT_EQ(client.resolveHost("127.0.0.1", addresses, second), -1);
}

TEST_F(HttpConnector, KeepsOnlyTheAddressThatAnswers) {
    struct Connector : CHttpConnector {
        using CHttpConnector::connectAny;
    };
    const CannedServer server({});
    const std::size_t descriptors = support::openDescriptors();
    platform::Descriptor socket;
    const auto connect = [&] {
        Connector::connectAny({"127.0.0.2", "127.0.0.1", "127.0.0.3"}, server.port(), 60000, socket);
    };
    EXPECT_EQ(support::printedBy(connect), "connect ok: , 127.0.0.1\n");
    EXPECT_TRUE(socket);
    EXPECT_EQ(support::openDescriptors(), descriptors + 1);
}

TEST_F(HttpConnector, ReadsALeadingZeroOfAnAddressAsDecimal) {
    struct Connector : CHttpConnector {
        using CHttpConnector::connectAny;
    };
    // Octal would make it 127.0.0.8, where nothing listens.
    const net_test::Listener listener("127.0.0.10");
    platform::Descriptor socket;
    const auto connect = [&] { EXPECT_EQ(Connector::connectAny({"127.0.0.010"}, listener.port, 60000, socket), 0); };
    EXPECT_EQ(support::printedBy(connect), "connect ok: , 127.0.0.010\n");
    EXPECT_TRUE(socket);
}

TEST_F(HttpConnector, FailsOnAHeaderThatFramesNoBody) {
    const std::string ok = "HTTP/1.1 200 OK\r\n";
    const std::pair<std::string, int> cases[] = {
        {ok + "Content-Length: 0\r\n", -5},
        {replyWith("", "Long: " + std::string(16384, 'x') + "\r\n"), -5},
        {earlyHints(16384 - kProceed.size()) + kProceed + kProceed + replyWith(""), -5},
        {proceedTimes(1000) + replyWith(""), -5},
        {"SSH-2.0\r\n\r\n", -7},
        {ok + "\r\nbody", -8},
        {ok + "Transfer-Encoding: gzip\r\n\r\n", -8},
        {ok + "Content-Length:\r\n\r\n", -8},
        {ok + "Content-Length: -1\r\n\r\n", -8},
        {ok + "Content-Length: 4x\r\n\r\nbody", -8},
        {ok + "Content-Length: 4\r\ncontent-length: 5\r\n\r\nbody", -8},
        {ok + "Content-Length: 9223372036854775808\r\n\r\n", -8},
    };
    for (const auto& [reply, step] : cases) {
        const CannedServer server({reply});
        EXPECT_THAT(support::errorsPrintedBy([&] { EXPECT_EQ(open(server.url()), -10); }),
                    testing::EndsWith("request server error " + std::to_string(step) + '\n'))
            << reply.substr(0, 60);
    }
}

TEST_F(HttpConnector, AcceptsOnlyTheStatusAndThePartThatItAskedFor) {
    const struct {
        int rangeStart;
        std::string reply;
        int result;
    } cases[] = {
        {7, replyWith("x", "Content-Range: bytes 7-7/8\r\n", 206), 0},
        {7, replyWith("x", "Content-Range: bytes 70-70/71\r\n", 206), -12},
        {7, replyWith("x", "Content-Range: bytes */8\r\n", 206), -12},
        {7, replyWith("x"), -12},
        {0, "GET / HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", -11},
        {0, replyWith("x", "", 206), -13},
        {0, replyWith("x", "Location: /b\r\n", 302), -13},
    };
    for (const auto& c : cases) {
        const CannedServer server({c.reply});
        client.setRange(c.rangeStart, -1);
        EXPECT_EQ(open(server.url()), c.result) << c.reply;
        EXPECT_EQ(response.toString() + 'x', c.reply);
        EXPECT_EQ(readBody(), c.result == 0 ? Body("x", 0) : Body("", -1));
    }
}

TEST_F(HttpConnector, PassesOverInterimRepliesButNotASwitch) {
    const std::string hints = "HTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n";
    const struct {
        std::string interim, final;
        int result;
    } cases[] = {
        {kProceed, replyWith("hello"), 0},
        {kProceed + hints, replyWith("hello", "Link: </b.css>\r\n"), 0},
        {earlyHints(16384 - kProceed.size()) + kProceed, replyWith("hello"), 0},
        {hints, replyWith("", "", 404), -13},
        {"", "HTTP/1.1 101 Switching Protocols\r\nContent-Length: 0\r\n\r\n", -13},
    };
    for (const auto& c : cases) {
        const CannedServer server({c.interim + c.final});
        EXPECT_EQ(open(server.url()), c.result) << c.final;
        EXPECT_EQ(response.toString() + readBody().first, c.final);
    }
}

TEST_F(HttpConnector, HandsOutExactlyTheBodyOrFails) {
    const std::string sized = "HTTP/1.1 200 OK\r\nContent-Length: 5 \r\n\r\n";
    const std::string large = support::noise(0x12345);
    const std::pair<std::string, Body> cases[] = {
        {kChunked + "5\r\nhello\r\n1a;name=x\r\n" + std::string(26, 'z') + "\r\n0\r\n\r\n",
         {"hello" + std::string(26, 'z'), 0}},
        {sized + "hello, and more", {"hello", 0}},
        {sized + "hel", {"hel", -4}},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 05\r\n\r\nhello", {"hello", 0}},
        {replyWith(large) + "more", {large, 0}},
        {kChunked + "000000000012345\r\n" + large + "\r\n0\r\n", {large, 0}},
        {replyWith("2\r\nhi\r\n0\r\n\r\n", "Transfer-Encoding: chunked\r\n"), {"hi", 0}},
        {kChunked + "2\r\nhi\r\n", {"hi", -4}},
        {kChunked + "2\r\nhi\r\n\r\n", {"hi", -5}},
        {kChunked + "2\r\nhiXX1\r\na\r\n0\r\n\r\n", {"", -5}},
        {kChunked + "2\r\nhi\n1\r\na\r\n0\r\n\r\n", {"", -5}},
        {kChunked + "zz\r\n", {"", -5}},
        {kChunked + "-1\r\n", {"", -5}},
        {kChunked + "80000000\r\n", {"", -5}},
        {kChunked + "100000000\r\n", {"", -5}},
        {kChunked + "1;" + std::string(20000, 'e') + "\r\nx\r\n0\r\n\r\n", {"", -4}},
    };
    for (const int pieceSize : {3, 100000}) {
        for (const auto& [reply, body] : cases) {
            const CannedServer server({reply});
            ASSERT_EQ(open(server.url()), 0);
            EXPECT_TRUE(readBody(pieceSize) == body) << reply.substr(0, 70);
            EXPECT_EQ(readBody(), Body("", body.second)) << "read again: " << reply.substr(0, 70);
        }
    }
}

TEST_F(HttpConnector, WaitsForAServerThatSendsByteByByte) {
    std::binary_semaphore opened(0);
    const ScriptedServer server([&](Connection& peer) {
        const auto trickle = [&](const std::string& text) {
            for (const char byte : text) peer.send({&byte, 1}), std::this_thread::yield();
        };
        peer.readThrough("\r\n\r\n");
        trickle(kChunked);
        opened.acquire();
        trickle("2;" + std::string(10000, 'e') + "\r\nhi\r\n0\r\n\r\n");
    });
    EXPECT_EQ(open(urlOf(server.port())), 0);
    opened.release();
    EXPECT_EQ(readBody(), Body("hi", 0));
}

TEST_F(HttpConnector, ReportsAConnectionThatIsReset) {
    const auto resetAfterHeader = [](Connection& peer) { peer.readThrough("\r\n\r\n"), peer.resetOnClose(); };
    const ScriptedServer server({resetAfterHeader, resetAfterHeader});
    const auto errorsOfRequest = [&] {
        return support::errorsPrintedBy([&] { EXPECT_EQ(open(urlOf(server.port())), -10); });
    };
    EXPECT_EQ(errorsOfRequest(), "request server error -6\n");

    client.setGzip(false);
    client.setBodyData(std::string(64 << 20, 'x'), kContentText);
    EXPECT_THAT(errorsOfRequest(),
                testing::MatchesRegex("tcp send error -1, [0-9]+\\(.+\\)\nrequest server error -2\n"));
}

TEST_F(HttpConnector, GivesUpOnASilentServer) {
    const auto outcomeOf = [](const std::string& reply) {
        const ScriptedServer server([&](Connection& peer) { peer.send(reply), peer.readToEnd(); });
        CHttpConnector patient;
        CHttpHeader header;
        char byte = 0;
        const int opened = patient.open(kHttpGet, urlOf(server.port()), header);
        return opened < 0 ? opened : patient.read(&byte, 1);
    };
    // Side by side, as each takes the full six seconds.
    auto header = std::async(std::launch::async, outcomeOf, "HTTP/1.1 200");
    auto chunk = std::async(std::launch::async, outcomeOf, kChunked);
    EXPECT_EQ(outcomeOf("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n"), -3);
    EXPECT_EQ(chunk.get(), -3);
    EXPECT_EQ(header.get(), -10);
}

TEST_F(HttpConnector, GivesUpOnABodyThatCannotBeSent) {
    const ScriptedServer neverAccepts(std::vector<ScriptedServer::Script>{});
    const auto errorsOfPost = [&] {
        return support::errorsPrintedBy([&] { EXPECT_EQ(open(urlOf(neverAccepts.port()), kHttpPost), -10); });
    };
    const std::string body(64 << 20, 'x');
    client.setGzip(false);
    client.setTimeout(200);
    client.setBodyData(body, kContentText);
    EXPECT_EQ(errorsOfPost(), "request server error -3\n");

    support::put("body", body);
    client.setBodyData("", kContentNone);
    client.setBodyFile("body", kContentText);
    EXPECT_EQ(errorsOfPost(), "request server error -5\n");
    std::filesystem::remove("body");
    EXPECT_EQ(errorsOfPost(), "request server error -2\n");
}

}  // namespace
}  // namespace quarn
