// What a server may send, and URLs.
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

#include "fuzz/targets.h"
#include "quarn/quarn.h"
#include "quarn/websocket/handshake.h"

namespace fuzz {
namespace {

using namespace quarn;

/// What `recv` has yet to give, and how much of it at a time.
std::string_view arriving;
// Both are set by `fetch` before it opens a connection and used up by `__wrap_recv`. They are
// shared, so one fetch has to end before the next begins.
std::size_t arrivingPieceSize = 0;

/// Only there to be connected to.
class Listener {
public:
    // The port is left at 0, so `bind` takes a free one. `getsockname` then writes it into the
    // same `address`, from which the URL is made.
    Listener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        auto* generic = reinterpret_cast<sockaddr*>(&address);
        socklen_t size = sizeof address;
        REQUIRE(bind(m_socket.get(), generic, size) == 0 && listen(m_socket.get(), 1) == 0);
        REQUIRE(getsockname(m_socket.get(), generic, &size) == 0);
        m_url = format("http://127.0.0.1:%d/", ntohs(address.sin_port));
    }

    const std::string& url() const { return m_url; }
    /// With the request unread this resets the connection, which therefore holds on to no port.
    void hangUp() const { platform::Descriptor(accept(m_socket.get(), nullptr, nullptr)).close(); }

private:
    platform::Descriptor m_socket{socket(AF_INET, SOCK_STREAM, 0)};
    std::string m_url;
};

struct Fetched {
    int result = 0;
    std::string header, body;

    bool operator==(const Fetched&) const = default;
};

// Runs one request against `reply`. The last `result` is kept as well: it is the negative value of
// `open`, or the 0 or negative value that ended the reading. Two fetches are therefore equal only
// if they also ended alike.
Fetched fetch(const std::string& reply, std::size_t pieceSize, std::size_t readSize, bool withRange) {
    static const Listener listener;
    // Only a view is kept, so `reply` has to outlive every `recv` made on its behalf, which it
    // does until this function returns.
    arriving = reply;
    arrivingPieceSize = pieceSize;

    CHttpConnector connector;
    if (withRange) connector.setRange(1, 0);
    CHttpHeader header;
    Fetched fetched;
    fetched.result = connector.open(kHttpGet, listener.url(), header);
    fetched.header = header.toString();
    // The kernel completes the connection from the backlog, so `open` gets through before anything
    // accepts it. This comes before the early return, because a connection left by a failed `open`
    // would stay in the backlog, and a later call would accept that one instead of its own.
    listener.hangUp();
    if (fetched.result < 0) return fetched;

    std::vector<char> buffer(readSize);
    while ((fetched.result = connector.read(buffer.data(), static_cast<int>(readSize))) > 0) {
        fetched.body.append(buffer.data(), fetched.result);
    }
    return fetched;
}

const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

bool same(const CWebSocketFrame& one, const CWebSocketFrame& other) {
    return one.nFinal == other.nFinal && one.nRsv == other.nRsv && one.opcode == other.opcode &&
           one.sPayload == other.sPayload;
}

}  // namespace

/// The linker puts this in the place of `recv`, so that a reply arrives in pieces of an exact size.
extern "C" ssize_t __wrap_recv(int, void* buffer, std::size_t size, int) {
    // With pieces of 4, a reply of 10 bytes arrives as 4, 4 and 2 if the buffer has room. After
    // that the count is 0, which a caller of `recv` takes for the end of the connection. A piece
    // size of 0 would look like that at once, so it has to be at least 1.
    const std::size_t count = arriving.copy(static_cast<char*>(buffer), std::min(size, arrivingPieceSize));
    arriving.remove_prefix(count);
    return static_cast<ssize_t>(count);
}

void dns(const std::string& input) {
    std::vector<std::string> addresses;
    if (decodeDnsResponse("a.test", input, addresses) == 0) REQUIRE(!addresses.empty());
    // Runs after a failure too: whatever was put into the list by then must be an IPv4 address.
    for (const std::string& address : addresses) REQUIRE(isIPv4(address));

    // Without a string's terminator, behind which a read of one byte too many would hide.
    const std::vector<char> message(input.begin(), input.end());
    const int size = static_cast<int>(message.size());
    // `at == size` is included, so that a record which begins right behind the last byte is tried
    // as well. The limit of 64 keeps long inputs cheap.
    for (int at = 0; at <= std::min(size, 64); ++at) {
        std::string owner, value;
        int type = 0;
        // A record may not claim more than is left: with 12 bytes and `at` 10, at most 2. Negative
        // results pass.
        REQUIRE(decodeAnswerRecord(message.data(), size, at, owner, value, type) <= size - at);
    }
}

void url(const std::string& input) {
    std::string coded, back;
    if (tagHTTP_URL_T parts; parseHttpUrl(input, parts) == 0) {
        REQUIRE(parts.sPath.starts_with('/') && parts.sHostPort.starts_with(parts.sHost));
        // The parts are compared with the input itself, so parsing may not rewrite either of them.
        REQUIRE(input.starts_with(parts.sUrlNoQuery) && input.ends_with(parts.sQuery));
        UrlParams params;
        joinUrlParams(parts.mapParams, coded);
        REQUIRE(parseUrlParams(coded, params) == 0 && params == parts.mapParams);
    }
    // Any text can be decoded, and the result never grows, as an escape such as %41 turns three
    // characters into one.
    REQUIRE(decodeUrl(input, back) == 0 && back.size() <= input.size());
    REQUIRE(encodeUrlComponent(input, coded) == 0 && decodeUrl(coded, back) == 0 && back == input);

    const auto webSocketUrl = detail::parseUrl(input);
    // Parts of the URL go into the request. A line break that came through with them would add a
    // line and change the count.
    if (const auto request = webSocketUrl ? detail::makeHandshakeRequest(*webSocketUrl, "key", false) : std::nullopt) {
        constexpr int kLines = 7;
        REQUIRE(std::ranges::count(request->toString(), '\n') == kLines);
    }
}

void httpHeader(const std::string& input) {
    CHttpHeader header;
    if (header.parse(input) < 0) {
        // A header that fails to parse must be left like a new one, with nothing of the input in
        // it.
        REQUIRE(header.toString() == CHttpHeader().toString());
        return;
    }
    std::string name;
    header.getContentDispositionFilename(name);
    if (const auto terms = detail::readHandshakeReply(header, "key", true)) {
        // Negative window bits are how zlib is told to expect raw deflate data. Their amount is
        // the power of two of the window, here 512 to 32768 bytes.
        REQUIRE(terms->nWindowBits >= -15 && terms->nWindowBits <= -9);
    }
    // The target of a request is decoded on the way in, but not coded on the way out.
    if (header.isRequest()) header.setRequestLine("GET", "/", kHttp11);
    CHttpHeader again;
    // The written form is compared with itself after another round, not with the input, which may
    // spell the same header differently.
    REQUIRE(again.parse(header.toString()) == 0 && again.toString() == header.toString());
}

void httpReply(const std::string& input) {
    const bool withRange = input.starts_with("HTTP/1.1 206");
    // One more than the input, so that a single piece or read could hold all of it, and so that
    // the size is not 0 for an empty input.
    const std::size_t piece = pieceSizeFor(input), all = input.size() + 1;
    const Fetched whole = fetch(input, all, all, withRange);
    REQUIRE(whole.body.size() <= input.size());
    // First the reply arrives in small pieces, then it is read through a small buffer. Neither may
    // change the result, the header or the body.
    REQUIRE(fetch(input, piece, all, withRange) == whole);
    REQUIRE(fetch(input, all, piece, withRange) == whole);
}

void webSocketFrame(const std::string& input) {
    const std::vector<unsigned char> bytes(input.begin(), input.end());
    const int size = static_cast<int>(bytes.size());
    CWebSocketFrame frame;
    const int length = frame.parse(bytes.data(), size);
    const std::int64_t announced = CWebSocketFrame::announcedSize(bytes.data(), size);
    // -4 stands for a frame that is not complete yet, and only then may the announced size exceed
    // what is there. Otherwise both functions agree, on errors too.
    REQUIRE(length == -4 ? announced > size : announced == length);
    if (length < 0) {
        REQUIRE(same(frame, CWebSocketFrame()));
        return;
    }
    CWebSocketFrame again;
    // One byte less must fail, so `length` is no larger than the frame needs.
    REQUIRE(length <= size && again.parse(bytes.data(), length - 1) < 0);
    for (const bool masked : {false, true}) {
        std::string wire;
        const int wireSize = frame.serialize(wire, masked);
        // The whole of `wire` has to be used up, and masking must leave no trace in the frame that
        // is read back.
        REQUIRE(again.parse(bytesOf(wire), wireSize) == wireSize && same(again, frame));
    }
}

}  // namespace fuzz
