/*
 * Tests CWebSocketClient from the URL to the close frame, against a python3-websockets process and
 * against a scripted server that can send faulty, split or late bytes. The fixture's callbacks put
 * messages into a queue, from which next() takes them in order of arrival, and note close
 * notifications in a list. Messages are delivered on a worker thread, so tests steer its timing
 * with semaphores. What a server script stores in a test's variables is read only after finish()
 * has waited for the script.
 */
#include <chrono>
#include <climits>
#include <deque>
#include <functional>
#include <thread>

#include "quarn/digest/sha.h"
#include "quarn/text/base64.h"
#include "quarn/text/strings.h"
#include "quarn/websocket/websocketclient.h"
#include "support/dnsmasq.h"
#include "support/namespaces.h"
#include "support/peerprocess.h"
#include "support/scriptedserver.h"
#include "support/support.h"

namespace quarn {
namespace {

using support::Connection;
using support::fromHex;
using support::kPatience;
using support::noise;
using support::ScriptedServer;
using testing::HasSubstr;

constexpr int kMiB = 1 << 20;

/// A client whose messages a test can wait for. Binary ones are marked with a leading '#'.
class WebSocket : public support::InTempFolder {
protected:
    // The three callbacks are for text, binary and close. They capture this, so the fixture has to
    // stay where it is while the client lives.
    WebSocket() {
        client.setSendTimeout(kPatience);
        client.setCallbacks([this](const std::string& text) { return keep(text); },
                            [this](const std::string& data) { return keep('#' + data); },
                            [this](int nUserValue) { closes.push_back(nUserValue); });
    }

    int connect(const auto& server, const std::string& path = "") {
        return client.connect("ws://127.0.0.1:" + std::to_string(server.port()) + path, kPatience);
    }

    // Each post stands for one queued message, so after a successful wait the queue cannot be
    // empty. On a timeout the returned text fails the caller's comparison instead of hanging the
    // test.
    std::string next() {
        if (m_arrived.wait(kPatience) < 0) return "nothing came";
        const std::lock_guard lock(m_mutex);
        std::string message = std::move(m_messages.front());
        m_messages.pop_front();
        return message;
    }

    // This is no mere peek: a true answer uses up the count of one message but leaves the message
    // in the queue. Calling it twice thus asks whether there are two.
    bool hasMore() { return m_arrived.wait(0) == 0; }

    // Spins without a time limit until the client itself notices the end of the connection.
    void awaitLoss() const {
        while (client.isConnected()) std::this_thread::yield();
    }

private:
    int keep(const std::string& message) {
        // The test's hook runs before the message is queued and outside the lock. A hook that
        // blocks holds up the worker, yet next() can still take earlier messages. Its result goes
        // back to the client as the callback's result.
        const int nResult = onMessage(message);
        const std::lock_guard lock(m_mutex);
        m_messages.push_back(message);
        // Posted only after the push, since next() takes the front without looking whether there
        // is one.
        m_arrived.post();
        return nResult;
    }

    std::mutex m_mutex;
    std::deque<std::string> m_messages;
    CSemaphoreEx m_arrived{INT_MAX};

protected:
    // The worker calls this without a lock, so a test replaces it before connecting.
    std::function<int(const std::string&)> onMessage = [](const std::string&) { return 0; };
    // A loss alone adds nothing here. The entry comes when the owner calls close() or when a send
    // finds the connection gone.
    std::vector<int> closes;
    // Declared last and so destroyed first, while the queue, the semaphore and the hook that its
    // callbacks use still exist. The 42 is the value that the close callback hands back.
    CWebSocketClient client{42};
};

TEST(WebSocketUrl, GivesTheHostFieldAndTheTarget) {
    const std::pair<const char*, const char*> cases[] = {
        {"ws://panel.example", "GET / HTTP/1.1\r\nHost: panel.example\r\n"},
        {"ws://10.0.0.1:8080/chat?x=1", "GET /chat?x=1 HTTP/1.1\r\nHost: 10.0.0.1:8080\r\n"},
        {"ws:///ws://a:080/b:1", "GET /b:1 HTTP/1.1\r\nHost: a\r\n"}};
    for (const auto& [url, start] : cases) {
        const auto request = detail::makeHandshakeRequest(detail::parseUrl(url).value(), "key", false);
        EXPECT_THAT(request.value().toString(), testing::StartsWith(start));
    }
}

// Against python3-websockets.

support::PeerProcess startPeer(const std::string& deflateSettings) {
    return support::PeerProcess(
        {support::kPython, VARNELT_SOURCE_DIR "/tests/quarn/websocket/peer.py", deflateSettings});
}

// The settings go to the peer script as its argument, and the answer is what the peer must return
// for "!extensions" once connected.
struct Compression {
    const char* name;
    const char* settings;
    const char* answer;
};

// GoogleTest finds this by its name and prints the case's name instead of the bytes of the struct.
void PrintTo(const Compression& compression, std::ostream* pOut) { *pOut << compression.name; }

class WebSocketPeer : public WebSocket, public testing::WithParamInterface<Compression> {};

INSTANTIATE_TEST_SUITE_P(
    With, WebSocketPeer,
    testing::Values(
        Compression{"NoCompression", "null", "none"}, Compression{"Compression", "{}", "permessage-deflate"},
        Compression{"Window12", R"({"client_max_window_bits": 12})", "permessage-deflate; client_max_window_bits=12"},
        Compression{"Window8", R"({"client_max_window_bits": 8})", "permessage-deflate; client_max_window_bits=8"},
        Compression{"ServerWindow10", R"({"server_max_window_bits": 10})",
                    "permessage-deflate; server_max_window_bits=10"},
        Compression{"NoContext", R"({"client_no_context_takeover": true, "server_no_context_takeover": true})",
                    "permessage-deflate; server_no_context_takeover; client_no_context_takeover"}));

TEST_P(WebSocketPeer, ExchangesMessagesFragmentsAndPingsOverTwoConnections) {
    auto peer = startPeer(GetParam().settings);
    // Counted once the peer runs, so the pipes to it are in both counts and only what the client
    // leaves open makes a difference.
    const std::size_t descriptors = support::openDescriptors();
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(connect(peer), 0);
        ASSERT_EQ(client.sendText("!extensions"), 0);
        EXPECT_EQ(next(), GetParam().answer);

        // A repeated message tempts the deflater to refer back by its length.
        for (const std::size_t size : {1, 200, 200, 300, 300, 5000, 5000, 200'000}) {
            // The size is also the seed, so equal sizes give equal data. The sizes need all three
            // length forms of a frame: up to 125 in 7 bits, up to 65535 in 16, and beyond that in
            // 64.
            const std::string data = noise(size, size);
            ASSERT_EQ(client.sendBinary(data), 0);
            ASSERT_TRUE(next() == '#' + data) << size;
        }
        ASSERT_EQ(client.sendText("!fragments"), 0);
        EXPECT_EQ(next(), "one two one two three");
        // A context that outlived this connection would refer back to this in the first message of the next.
        ASSERT_EQ(client.sendText("!extensions"), 0);
        EXPECT_EQ(next(), GetParam().answer);

        client.close();
        EXPECT_FALSE(client.isConnected());
        EXPECT_EQ(peer.readLine(), "1000 normal");
    }
    // Nothing is connected any more, so this close() must not call the callback: two entries are
    // expected after three calls.
    client.close();
    EXPECT_THAT(closes, testing::ElementsAre(42, 42));
    EXPECT_EQ(support::openDescriptors(), descriptors);
}

TEST_F(WebSocket, EndsWith1009AboveItsLimits) {
    struct Case {
        bool bCompressed;
        // The largest size that must still arrive; one byte more must end the connection. In the
        // first case the 10 bytes taken off are the header of an unmasked frame with a 64-bit
        // length, so the whole frame is 262144 bytes. The second case reaches the limit of a
        // message put together from fragments, the third that of the inflated data, since zeros
        // shrink to very little on the wire.
        int nLargest;
        int nFragment;
    };
    auto peer = startPeer("{}");
    for (const Case& limit :
         {Case{false, 262144 - 10, kMiB}, {false, 16 * kMiB, 100'000}, {true, 16 * kMiB, 32 * kMiB}}) {
        const auto askFor = [&](int nSize) {
            return client.sendText("!zeros " + std::to_string(nSize) + ' ' + std::to_string(limit.nFragment));
        };
        client.setDeflateOffer(limit.bCompressed);
        ASSERT_EQ(connect(peer), 0);
        ASSERT_EQ(askFor(limit.nLargest), 0);
        // The extra byte is the '#' that marks a binary message.
        ASSERT_EQ(next().size(), limit.nLargest + 1);
        ASSERT_EQ(askFor(limit.nLargest + 1), 0);
        EXPECT_EQ(peer.readLine(), "1009 message too big");
        // The peer's line may come before the client has finished with the connection, and the
        // next round connects the same client again.
        awaitLoss();
        EXPECT_FALSE(hasMore());
    }
    // The client ended these connections itself and close() was never called, so no notification
    // is due.
    EXPECT_THAT(closes, testing::IsEmpty());
}

// Against a scripted server.

std::string replyTo(const std::string& request, const std::string& fields = "", const std::string& status = "101 OK") {
    constexpr std::string_view kName = "Sec-WebSocket-Key: ";
    // A key is 16 random bytes, which are 24 characters in base64.
    const std::string key = request.substr(request.find(kName) + kName.size(), 24);
    std::string digest;
    // RFC 6455 fixes this suffix. The client accepts a reply only if it carries the base64 of the
    // SHA-1 of its own key and the suffix.
    shaDigest(1, key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", digest);
    // The field name in lower case and the spaces around the value are deliberate: HTTP allows
    // both, so the client has to cope with them in every handshake.
    return "HTTP/1.1 " + status + "\r\nsec-websocket-accept:  " + base64Encode(digest) + " \r\n" + fields + "\r\n";
}

std::string readRequest(Connection& peer) { return peer.readThrough("\r\n\r\n"); }

/// Accepts the handshake, with `frames` in the same packet.
void accept(Connection& peer, const std::string& frames = "", const std::string& fields = "") {
    peer.send(replyTo(readRequest(peer), fields) + frames);
}

std::string frameOf(int nOpcode, const std::string& payload) {
    std::string bytes;
    CWebSocketFrame(nOpcode, payload, false, true).serialize(bytes, false);
    return bytes;
}

std::string textFrame(const std::string& text) { return frameOf(CWebSocketFrame::kText, text); }

/// A continuation frame when the client has closed.
CWebSocketFrame readFrame(Connection& peer) {
    CWebSocketFrame frame;
    // Two bytes are the shortest header. The bytes are parsed again from the start after each
    // read, until the frame is whole or an empty read shows the end of the connection.
    for (std::string bytes, more = peer.read(2); !more.empty();) {
        bytes += more;
        const auto* pData = reinterpret_cast<const unsigned char*>(bytes.data());
        const int nLength = static_cast<int>(bytes.size());
        if (frame.parse(pData, nLength) > 0) break;
        // Asks for just the missing bytes, so the next frame stays in the socket for the next
        // call. The lower bound of 1 keeps the loop moving while the header is too short to tell
        // the size.
        more = peer.read(std::max<std::int64_t>(CWebSocketFrame::announcedSize(pData, nLength) - nLength, 1));
    }
    return frame;
}

constexpr char kDeflateField[] = "Sec-WebSocket-Extensions: permessage-deflate\r\n";

TEST_F(WebSocket, RefusesWhatItCannotDo) {
    EXPECT_EQ(client.sendText("a"), -2);
    // An empty text gives -1 rather than -2, so the argument is checked before the connection.
    EXPECT_EQ(client.sendText(""), -1);
    EXPECT_EQ(client.sendBinary(nullptr, 1), -1);
    EXPECT_EQ(client.send("a", 0, 0), -1);
    EXPECT_EQ(client.send("a", 1, 0), -19);
    EXPECT_EQ(client.sendCloseFrame(1000, ""), -2);
    // A control frame carries at most 125 bytes, 2 of which are the code, leaving 123 for the
    // reason.
    EXPECT_EQ(client.sendCloseFrame(1000, std::string(124, 'x')), -1);

    CWebSocketClient bare;
    EXPECT_EQ(bare.setCallbacks(onMessage, nullptr, nullptr), -1);
    EXPECT_EQ(bare.connect("ws://127.0.0.1", 0), -1);

    // 65616 is 65536 + 80 and 4294967376 is 2^32 + 80, so a port cut to 16 or 32 bits would pass
    // as 80. A label of 64 letters is one too long for DNS. The last three hold a line break or a
    // NUL and give -9 instead of the -6 or -3 that the same host and port give above, so they are
    // refused before any lookup or connect. The explicit length 18 keeps the NUL in the string.
    const std::pair<std::string, int> cases[] = {{"wss://127.0.0.1", -2},
                                                 {"ws://:80", -2},
                                                 {"ws://" + std::string(64, 'a') + ".example", -3},
                                                 {"ws://127.0.0.1:65616", -5},
                                                 {"ws://127.0.0.1:4294967376", -5},
                                                 {"ws://127.0.0.1:0", -6},
                                                 {"ws://127.0.0.1:0/a\r\nX: y", -9},
                                                 {std::string("ws://127.0.0.1:0/\0", 18), -9},
                                                 {"ws://" + std::string(64, 'a') + "\nX", -9}};
    for (const auto& [url, result] : cases) EXPECT_EQ(client.connect(url, kPatience), result) << url;
}

TEST_F(WebSocket, SendsTheRequestAndItsCloseFrames) {
    std::string request;
    std::vector<std::string> payloads;
    ScriptedServer server([&](Connection& peer) {
        request = readRequest(peer);
        peer.send(replyTo(request));
        // The braces fix the order of the reads. The final read to the end shows that nothing
        // follows the close frame of close().
        payloads = {readFrame(peer).sPayload, readFrame(peer).sPayload, readFrame(peer).sPayload,
                    readFrame(peer).sPayload, peer.readToEnd()};
    });
    // The query may carry a token, which the trace must not show.
    const std::string printed = support::printedBy([&] { ASSERT_EQ(connect(server, "/chat?x=1"), 0); });
    EXPECT_THAT(printed, HasSubstr("GET /chat? HTTP/1.1\r\n"));
    EXPECT_THAT(printed, testing::Not(HasSubstr("x=1")));
    // send() passes on bytes as they are, here a complete text frame: 0x81 for final text, 3 for
    // the length, then "raw".
    EXPECT_EQ(client.send("\x81\x03raw", 5, 0), 0);
    // With no reason given, the frame says "unknown". The code goes first with its high byte in
    // front: 4000 is 0F A0.
    EXPECT_EQ(client.sendCloseFrame(4000, ""), 0);
    EXPECT_EQ(client.sendCloseFrame(4001, std::string(123, 'x')), 0);
    EXPECT_EQ(client.sendCloseFrame(4002, std::string(124, 'x')), -1);  // and sends nothing
    client.close();
    // The script's thread writes the request and the payloads, so they may be read only after
    // this.
    server.finish();
    EXPECT_THAT(request,
                testing::MatchesRegex("GET /chat\\?x=1 HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port()) +
                                      "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\nSec-WebSocket-Version: 13\r\n"
                                      "Sec-WebSocket-Key: [A-Za-z0-9+/]{22}==\r\n"
                                      "Sec-WebSocket-Extensions: permessage-deflate; client_max_window_bits\r\n\r\n"));
    EXPECT_THAT(payloads, testing::ElementsAre("raw", "\x0F\xA0unknown", "\x0F\xA1" + std::string(123, 'x'),
                                               "\x03\xE8normal", ""));
}

TEST_F(WebSocket, LooksUpAHostName) {
    // The next step replaces a system file, so the test goes on only where this gives true.
    if (!support::inOwnNamespaces()) return;
    support::replaceSystemFile("resolv.conf", "nameserver 127.0.0.53\n");
    const support::Dnsmasq names("127.0.0.53", "--host-record=panel.test,127.0.0.1");
    ScriptedServer server([](Connection& peer) {
        const std::string request = readRequest(peer);
        // The field must hold the name from the URL, not the address it was resolved to.
        EXPECT_THAT(request, HasSubstr("\r\nHost: panel.test:"));
        peer.send(replyTo(request));
    });
    EXPECT_EQ(client.connect("ws://panel.test:" + std::to_string(server.port()), kPatience), 0);
}

std::string replyWithExtensions(const std::string& request, const std::string& extensions) {
    return replyTo(request, "Sec-WebSocket-Extensions: " + extensions + "\r\n");
}

using Reply = std::function<std::string(const std::string& request)>;

Reply withExtensions(std::string extensions) {
    // The closure owns the text, so the reply can be called long after the argument is gone.
    return [extensions = std::move(extensions)](const std::string& request) {
        return replyWithExtensions(request, extensions);
    };
}

TEST_F(WebSocket, ABadReplyFailsTheConnectAndLeavesNothingBehind) {
    struct Case {
        bool bOfferDeflate;
        Reply reply;
    };
    // Each reply has one flaw and must give -9. The second answers another key, so its accept
    // value does not match; the fifth never ends its header; window bits go from 8 to 15, so 7 is
    // refused even in quotes.
    const Case cases[] = {
        {true, [](const std::string& request) { return replyTo(request, "", "200 OK"); }},
        {true, [](const std::string&) { return replyTo("Sec-WebSocket-Key: another"); }},
        {true, [](const std::string& request) { return replyTo(request, "no field\r\n"); }},
        {true, withExtensions("permessage-deflate; client_max_window_bits=\"7\"")},
        {true, [](const std::string&) { return std::string(kMiB, 'x'); }},
        // Parameters that a reply may not hold (RFC 7692, section 7.1).
        {true, withExtensions("permessage-deflate; x_unknown=1")},
        {true, withExtensions("permessage-deflate;")},
        {true, withExtensions("permessage-deflate; server_no_context_takeover; Server_No_Context_Takeover")},
        {true, withExtensions("permessage-deflate; client_no_context_takeover=1")},
        {true, withExtensions("permessage-deflate; server_max_window_bits=99")},
        {true, withExtensions("permessage-deflate; server_max_window_bits")},
        {true, withExtensions("permessage-deflate; server_max_window_bits=010")},
        {true, withExtensions("permessage-deflate; client_max_window_bits")},
        {true, withExtensions("permessage-deflate; client_max_window_bits=12x")},
        // Extensions that were not offered.
        {false, withExtensions("permessage-deflate")},
        {true, withExtensions("x-webkit-deflate-frame")},
        {true, withExtensions("permessage-deflate-x")},
        {true, withExtensions("permessage-deflate, permessage-deflate")},
        // Every field counts, not the first alone.
        {true,
         [](const std::string& request) {
             return replyTo(request,
                            "Sec-WebSocket-Extensions: permessage-deflate\r\n"
                            "Sec-WebSocket-Extensions: x-webkit-deflate-frame\r\n");
         }},
        {false, [](const std::string& request) {
             return replyTo(request, "Sec-WebSocket-Extensions: \r\nSec-WebSocket-Extensions: permessage-deflate\r\n");
         }}};
    const std::size_t descriptors = support::openDescriptors();
    for (const auto& [bOfferDeflate, reply] : cases) {
        ScriptedServer server([&](Connection& peer) {
            // The frame follows the bad reply in the same packet. It must not turn up on a later
            // connection, where "fresh" has to be the first message.
            peer.send(reply(readRequest(peer)) + textFrame("stale"));
            // An empty read to the end shows that the client hangs up without sending even a close
            // frame.
            EXPECT_EQ(peer.readToEnd(), "");
        });
        client.setDeflateOffer(bOfferDeflate);
        EXPECT_EQ(connect(server), -9);
        EXPECT_FALSE(client.isConnected());
        client.close();  // Lets the script end, should the connect have succeeded.
        server.finish();
    }
    EXPECT_EQ(support::openDescriptors(), descriptors);

    ScriptedServer server([](Connection& peer) { accept(peer, textFrame("fresh")); });
    ASSERT_EQ(connect(server), 0);
    EXPECT_EQ(next(), "fresh");
    EXPECT_THAT(closes, testing::IsEmpty());
}

TEST_F(WebSocket, ASoundReplyTurnsCompressionOnInEveryFormItMayTake) {
    // Names may be in any case, values may be quoted, and spaces may stand around ';' and '='. The
    // parameters may come in any order.
    const char* const cases[] = {
        "permessage-deflate; server_no_context_takeover; server_max_window_bits=8",
        "permessage-deflate;Server_Max_Window_Bits = \"15\" ;client_max_window_bits=\"9\"",
        "permessage-deflate; client_no_context_takeover; client_max_window_bits=15; server_max_window_bits=12; "
        "server_no_context_takeover"};
    for (const char* extensions : cases) {
        bool bCompressed = false;
        ScriptedServer server([&](Connection& peer) {
            peer.send(replyWithExtensions(readRequest(peer), extensions));
            bCompressed = readFrame(peer).isCompressed();
        });
        ASSERT_EQ(connect(server), 0) << extensions;
        EXPECT_EQ(client.sendText("a"), 0);
        // The script sets bCompressed on its own thread, so it has to end before the flag is read.
        server.finish();
        EXPECT_TRUE(bCompressed) << extensions;
        client.close();
    }
}

TEST_F(WebSocket, InflatesThePublishedExamplesByteByByte) {
    // RFC 7692, section 7.2.3. Each is "Hello"; the second and the last refer back to the one before.
    const char* const messages[] = {"c107f248cdc9c90700", "c105f200110000", "4103f248cd 8a00 8004c9c90700",
                                    "c108f348cdc9c9070000", "c105f200110000"};
    ScriptedServer server([&](Connection& peer) {
        std::string bytes = replyTo(readRequest(peer), kDeflateField);
        for (const char* hex : messages) bytes += fromHex(removeChar(hex, ' '));
        // Sent one by one, the bytes can break off anywhere, within the handshake reply, a frame
        // header or a payload, and the client has to wait for the rest each time.
        for (const char byte : bytes) peer.send({&byte, 1});
    });
    ASSERT_EQ(connect(server), 0);
    for (const char* hex : messages) EXPECT_EQ(next(), "Hello") << hex;
}

TEST_F(WebSocket, PrintsFaultyFramesAndGoesOnUntilTheCloseFrame) {
    // Messages that end in '!' make the callback fail; the client must print that and still go on.
    onMessage = [](const std::string& message) { return message.ends_with('!') ? -5 : 0; };
    ScriptedServer server([](Connection& peer) {
        // With compression agreed on, "c101ff" is a message that does not inflate.
        accept(peer,
               fromHex("800178") + fromHex("8300") + fromHex("010178") + textFrame("a!") + fromHex("820121") +
                   frameOf(CWebSocketFrame::kPing, std::string(126, 'x')) + fromHex("c101ff") + fromHex("8a00") +
                   textFrame("") + fromHex("8800") + textFrame("late"),
               kDeflateField);
    });
    const std::string printed = support::printedBy([&] {
        ASSERT_EQ(connect(server), 0);
        awaitLoss();
        client.close();
    });
    std::string errors;
    // The first three are a continuation with nothing to continue, the unknown opcode 3, and a
    // fragment cut off by a new message. Then the callback fails for text with -1 and for binary
    // with -2, the ping is over the 125 bytes a control frame may carry, and the last message does
    // not inflate. The pong after them is fine and prints its own line.
    for (const int nCode : {-127, -127, -127, -1, -2, -3, -1}) {
        errors += "CWebSocketClient::onFrame error " + std::to_string(nCode) + '\n';
    }
    // The owner's own line may fall anywhere between the worker's.
    EXPECT_THAT(replaceString(printed, "send connection close frame error\n", ""),
                HasSubstr(errors + "ws client recv pong frame\n"));
    for (const char* message : {"a!", "#!", ""}) EXPECT_EQ(next(), message);
    // The text "late" came after the close frame and must not be delivered.
    EXPECT_FALSE(hasMore());
}

TEST_F(WebSocket, EndsWith1002OnAReservedBitThatNoExtensionUses) {
    struct Case {
        const char* fields;
        const char* frame;
    };
    // "Hello" with RSV1 but no compression agreed on, with RSV2, and with RSV3; with compression agreed on, RSV1 on a
    // ping, and on the second frame of "He".
    const Case cases[] = {{"", "c10548656c6c6f"},
                          {kDeflateField, "a10548656c6c6f"},
                          {kDeflateField, "910548656c6c6f"},
                          {kDeflateField, "c90178"},
                          {kDeflateField, "010148c00165"}};
    for (const auto& [fields, frame] : cases) {
        ScriptedServer server([&](Connection& peer) {
            // A pong would show that the client read on.
            accept(peer, fromHex(frame) + frameOf(CWebSocketFrame::kPing, "p"), fields);
            // 03 EA is 1002. As this is the first frame the client sends, the ping behind the
            // faulty frame was not answered.
            EXPECT_EQ(readFrame(peer).sPayload, "\x03\xEAprotocol error") << frame;
        });
        const std::string printed = support::printedBy([&] {
            ASSERT_EQ(connect(server), 0);
            awaitLoss();
        });
        EXPECT_THAT(printed, HasSubstr("CWebSocketClient::onFrame error -127\n"));
        client.close();
        server.finish();  // The script reads the close frame before the server goes.
        EXPECT_FALSE(hasMore());
    }
}

TEST_F(WebSocket, RefusesAnEndlessFrameByItsHeader) {
    ScriptedServer server([](Connection& peer) {
        // The header announces 2^63 - 1 bytes and no payload follows, so the client must refuse on
        // the size alone instead of waiting or making room.
        accept(peer, fromHex("827fffffffffffffffff"));
        EXPECT_EQ(readFrame(peer).sPayload, "\x03\xF1message too big");
        EXPECT_EQ(peer.readToEnd(), "");
    });
    ASSERT_EQ(connect(server), 0);
    // Waits until the script has seen the client hang up, so the send below is sure to find the
    // connection gone.
    server.finish();
    // The send that discovers the loss gives -102 and also triggers the close notification.
    EXPECT_EQ(client.sendText("a"), -102);
    EXPECT_THAT(closes, testing::ElementsAre(42));
}

TEST_F(WebSocket, ASlowCallbackLosesNothing) {
    constexpr int kCount = 100;
    onMessage = [](const std::string&) {
        // The server sends without a pause, so messages pile up: 100 of them, growing by 2000
        // bytes each, come to 9.9 MB. They must all arrive, whole and in order, the empty first
        // one included.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 0;
    };
    ScriptedServer server([](Connection& peer) {
        accept(peer);
        for (int at = 0; at < kCount; ++at) peer.send(textFrame(noise(at * 2000, at)));
    });
    ASSERT_EQ(connect(server), 0);
    for (int at = 0; at < kCount; ++at) ASSERT_TRUE(next() == noise(at * 2000, at)) << at;
}

TEST_F(WebSocket, CloseDoesNotWorkOffAFullCache) {
    CSemaphoreEx busy;
    CSemaphoreEx closeFrameSeen;
    // Holds the worker in the first message until the server has seen the close frame. If close()
    // waited for the callback before sending that frame, each would wait for the other.
    onMessage = [&](const std::string&) { return busy.post() + closeFrameSeen.wait(kPatience); };
    ScriptedServer server([&](Connection& peer) {
        accept(peer);
        std::string flood;
        while (flood.size() < kMiB) flood += textFrame(std::string(1000, 'x'));
        peer.send(flood);
        EXPECT_EQ(readFrame(peer).opcode, CWebSocketFrame::kClose);
        // Closing the semaphore ends the callback's wait.
        closeFrameSeen.close();
    });
    ASSERT_EQ(connect(server), 0);
    ASSERT_EQ(busy.wait(kPatience), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // The cache fills; the test holds even if not.
    client.close();
    // Just one message got through, the one in the callback when close() was called; the rest of
    // the flood is dropped.
    EXPECT_TRUE(hasMore());
    EXPECT_FALSE(hasMore());
}

TEST_F(WebSocket, ALostConnectionStaysLostButDeliversWhatHadArrived) {
    CSemaphoreEx lost;
    // Keeps the worker in "a" until the loss has been noticed, so "b" is still undelivered at that
    // moment.
    onMessage = [&](const std::string&) { return lost.wait(kPatience) == 0; };
    // One script for each connection. The first ends with an unfinished text "x" and a header
    // announcing 5 bytes that never come. The second opens with a continuation, which must not
    // complete the "x" of the old connection.
    ScriptedServer server({[](Connection& peer) {
                               // The pongs fail on the worker's thread; the last message never ends.
                               accept(peer,
                                      textFrame("a") + fromHex("89008900") + textFrame("b") + fromHex("0101788005"));
                           },
                           [&](Connection& peer) { accept(peer, fromHex("800178") + textFrame("c")); }});
    ASSERT_EQ(connect(server), 0);
    awaitLoss();
    lost.close();
    EXPECT_EQ(client.sendText("anyone?"), -102);
    EXPECT_THAT(closes, testing::ElementsAre(42));
    // The send before has given up the connection, so this one finds none, and no second
    // notification comes.
    EXPECT_EQ(client.sendText("anyone?"), -2);

    ASSERT_EQ(connect(server), 0);
    // "a" and "b" belong to the first connection and still come, in order, before "c" of the
    // second.
    for (const char* message : {"a", "b", "c"}) EXPECT_EQ(next(), message);
}

TEST_F(WebSocket, ASendThatFindsTheConnectionGoneLosesNothingBehindAFullCache) {
    constexpr int kCount = 280;  // A little more than the cache takes while its worker is busy.
    CSemaphoreEx busy;
    onMessage = [&](const std::string&) {
        busy.post();
        // Keeps the worker busy until the loss, so that messages fill the cache and then the
        // socket.
        awaitLoss();
        return 0;
    };
    ScriptedServer server([&](Connection& peer) {
        accept(peer, textFrame(noise(1000, 0)));
        busy.wait(kPatience);
        for (int at = 1; at < kCount; ++at) peer.send(textFrame(noise(1000, at)));
        // A reset may discard what has not arrived yet, so the script waits before it asks for
        // one.
        peer.awaitArrival();
        peer.resetOnClose();
    });
    ASSERT_EQ(connect(server), 0);
    // The reset comes when the script ends. The sends after it may still succeed at first, so they
    // are repeated until one fails.
    server.finish();
    while (client.sendText("anyone?") == 0) continue;
    EXPECT_THAT(closes, testing::ElementsAre(42));
    for (int at = 0; at < kCount; ++at) ASSERT_TRUE(next() == noise(1000, at)) << at;
}

TEST_F(WebSocket, CallbacksMaySendAndClose) {
    // The callback runs on the worker's thread. There sending works, connecting is refused with
    // -7, and close() must not wait for the worker, which would be waiting for itself.
    onMessage = [&](const std::string& message) {
        EXPECT_EQ(client.sendText(message), 0);
        EXPECT_EQ(client.connect("ws://127.0.0.1:0", 0), -7);
        return client.close();
    };
    ScriptedServer server([](Connection& peer) {
        accept(peer, textFrame("first") + textFrame("second"));
        EXPECT_EQ(readFrame(peer).sPayload, "first");
        EXPECT_EQ(readFrame(peer).sPayload, "\x03\xE8normal");
    });
    ASSERT_EQ(connect(server), 0);
    EXPECT_EQ(next(), "first");
    server.finish();
    // Closing from the callback ends the connection but leaves the notification to the owner's own
    // close(). "second" is dropped.
    EXPECT_THAT(closes, testing::IsEmpty());
    client.close();
    EXPECT_THAT(closes, testing::ElementsAre(42));
    EXPECT_FALSE(hasMore());
}

TEST_F(WebSocket, PongsWaitForTheFrameUnderWayWithoutHoldingUpDeliveries) {
    const std::string data = noise(16 * kMiB);  // More than the sockets hold, so the send has to wait for room.
    ScriptedServer server([&](Connection& peer) {
        accept(peer);
        // The header of this frame is 14 bytes: 2, a 64-bit length and a 4-byte mask. Having it
        // proves that the client is in the middle of the frame when the pings arrive.
        const std::string header = peer.read(14);
        peer.send(frameOf(CWebSocketFrame::kPing, "one") + frameOf(CWebSocketFrame::kPing, "two"));
        // Like an echo server, this one reads on only when it has got rid of its own messages.
        for (int at = 0; at < 128; ++at) peer.send(textFrame(data.substr(0, kMiB / 8)));
        // If a pong had been put inside the frame, the payload would not match. If the client
        // stopped receiving while its send waits, the 16 MiB sent above would block both sides.
        const std::string bytes = header + peer.read(data.size());
        CWebSocketFrame frame;
        frame.parse(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        EXPECT_TRUE(frame.sPayload == data);
        for (const char* payload : {"one", "two"}) {
            frame = readFrame(peer);
            EXPECT_EQ(frame.opcode, CWebSocketFrame::kPong);
            EXPECT_EQ(frame.sPayload, payload);
        }
    });
    ASSERT_EQ(connect(server), 0);
    EXPECT_EQ(client.sendBinary(data), 0);
    server.finish();
}

TEST_F(WebSocket, NoMessageRefersBackToOneThatTimedOut) {
    CSemaphoreEx timedOut;
    std::string last;
    ScriptedServer server([&](Connection& peer) {
        accept(peer, "", kDeflateField);
        // Nothing is read until a send has timed out, so the socket buffers fill up.
        timedOut.wait(kPatience);
        // One inflater serves all messages, because each may refer back to earlier ones. It fails
        // or gives wrong data if the client's deflater remembers a message that was never sent.
        CSyncInflater inflater;
        for (CWebSocketFrame frame; (frame = readFrame(peer)).isBinary();) {
            // The sender leaves these four bytes off the end of each compressed message, so they
            // are put back before inflating. The loop ends at the close frame, which is not
            // binary.
            EXPECT_EQ(inflater.inflate(frame.sPayload + fromHex("0000ffff"), last), 0);
        }
    });
    ASSERT_EQ(connect(server), 0);
    client.setSendTimeout(20);
    // A socket that reports room takes so small a frame whole.
    int nSeed = 0;
    while (client.sendBinary(noise(1000, nSeed)) == 0) ++nSeed;
    timedOut.post();
    client.setSendTimeout(kPatience);
    // The message that timed out is sent again. A deflater that still remembered it would shorten
    // it to a reference to itself.
    ASSERT_EQ(client.sendBinary(noise(1000, nSeed)), 0);
    client.close();
    server.finish();
    EXPECT_TRUE(last == noise(1000, nSeed));
}

TEST_F(WebSocket, AFrameThatIsSentInPartEndsTheConnection) {
    CSemaphoreEx done;
    ScriptedServer server([&](Connection& peer) {
        accept(peer);
        // Reads nothing, so the send fills the buffers and stops partway through the frame.
        done.wait(kPatience);
    });
    ASSERT_EQ(connect(server), 0);
    client.setSendTimeout(20);
    // The 32 MiB are 33554432 bytes, and the 14 of the header make 33554446. Once part of a frame
    // is out, no other frame can follow it, so the connection has to end, unlike in the test
    // above, where nothing of the message had gone out.
    EXPECT_THAT(support::printedBy([&] { EXPECT_EQ(client.sendBinary(std::string(32 * kMiB, 'x')), -102); }),
                HasSubstr("CWebSocketClient::send error, hope 33554446, real "));
    EXPECT_FALSE(client.isConnected());
    EXPECT_THAT(closes, testing::ElementsAre(42));
    done.post();
}

}  // namespace
}  // namespace quarn
