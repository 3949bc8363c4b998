// The way of the server's bytes: the receive thread puts them into the cache, whose worker makes messages of them.
#include <utility>

#include "quarn/http/fields.h"
#include "quarn/text/print.h"
#include "quarn/websocket/websocketclient.h"

namespace quarn {
namespace {

constexpr std::size_t kMaxMessageSize = std::size_t{16} << 20;
constexpr unsigned short kProtocolError = 1002;
constexpr unsigned short kMessageTooBig = 1009;

constexpr int kCacheFull = -3;
constexpr int kInflatedTooLarge = -4;
constexpr int kUnexpectedFrame = -127;
constexpr char kFrameError[] = "CWebSocketClient::onFrame error %d\n";

thread_local const CWebSocketClient* t_pWorkingFor = nullptr;

}  // namespace

bool CWebSocketClient::isWorker() const { return t_pWorkingFor == this; }

/// The worker ends behind the frame in hand, and the receive thread drops what still comes.
void CWebSocketClient::stopReceiving() {
    m_bReceiving = false;
    m_semRoom.post();
}

int CWebSocketClient::onReceive(const char* pData, int nLength) {
    while (m_bReceiving) {
        if (const int nResult = m_cache.push(pData, nLength); nResult != kCacheFull) return nResult;
        m_semRoom.wait();
    }
    return -1;
}

int CWebSocketClient::onFrame(const char* pData, int nLength, bool& bStop) {
    t_pWorkingFor = this;
    m_semRoom.post();  // Whenever the cache has made room, it comes here next.

    const std::string_view bytes(pData, nLength);
    int nTaken = 0;
    if (m_bReceiving) nTaken = m_bHandshakeDone ? takeFrame(bytes) : takeHandshakeReply(bytes);
    bStop = !m_bReceiving;
    return nTaken;
}

int CWebSocketClient::takeHandshakeReply(std::string_view bytes) {
    const std::size_t nEnd = bytes.find(detail::kHeaderEnd);
    if (nEnd == std::string_view::npos) return 0;

    CHttpHeader reply;
    reply.parse(std::string(bytes.substr(0, nEnd)));  // A failure leaves it without a status.
    reply.print();
    if (const auto terms = detail::readHandshakeReply(reply, m_sKey, m_bDeflateOffered)) {
        m_bDeflate = terms->bEnabled;
        m_bKeepContext = terms->bKeepContext;
        m_nWindowBits = terms->nWindowBits;
        m_bHandshakeDone = true;
        m_bConnected = true;  // Already here, so that the callback for the very first message can answer it.
    } else {
        stopReceiving();
    }
    m_semHandshake.post();
    return static_cast<int>(nEnd + detail::kHeaderEnd.size());
}

int CWebSocketClient::takeFrame(std::string_view bytes) {
    const auto* pData = reinterpret_cast<const unsigned char*>(bytes.data());
    const int nLength = static_cast<int>(bytes.size());
    if (CWebSocketFrame::announcedSize(pData, nLength) > kCacheSize) return refuseAsTooBig();

    CWebSocketFrame frame;
    const int nSize = frame.parse(pData, nLength);
    if (nSize < 0) return 0;
    printIfFailed(handleFrame(std::move(frame)), kFrameError);
    return nSize;
}

/// Joins the fragments of a message. Control frames pass between them.
int CWebSocketClient::handleFrame(CWebSocketFrame frame) {
    // A reserved bit means what an agreed extension gives it. Permessage-deflate gives RSV1 alone a meaning, and only
    // on the first frame of a text or binary message.
    const bool bMayBeCompressed = m_bDeflate && (frame.isText() || frame.isBinary());
    const std::int32_t nAgreedRsv = bMayBeCompressed ? CWebSocketFrame::kRsvCompressed : 0;
    if ((frame.nRsv & ~nAgreedRsv) != 0) return refuseAsProtocolError();

    if (frame.isText() || frame.isBinary()) {
        if (m_unfinished) print(kFrameError, kUnexpectedFrame);  // That message can no longer be completed.
        m_unfinished = std::move(frame);
    } else if (frame.opcode == CWebSocketFrame::kContinuation) {
        if (!m_unfinished) return kUnexpectedFrame;
        if (m_unfinished->sPayload.size() + frame.sPayload.size() > kMaxMessageSize) return refuseAsTooBig();
        m_unfinished->sPayload += frame.sPayload;
        m_unfinished->nFinal = frame.nFinal;
    } else {
        return handleMessage(std::move(frame));
    }
    return m_unfinished->nFinal != 0 ? handleMessage(*std::exchange(m_unfinished, std::nullopt)) : 0;
}

int CWebSocketClient::handleMessage(CWebSocketFrame message) {
    std::string& payload = message.sPayload;
    if (message.isCompressed()) {
        if (!m_inflater) m_inflater.emplace();
        payload += m_sTail;
        const int nResult = m_inflater->inflate(payload, payload, kMaxMessageSize);
        if (nResult == kInflatedTooLarge) return refuseAsTooBig();
        if (nResult < 0) return -1;
    }
    switch (message.opcode) {
        case CWebSocketFrame::kText: return m_funcOnText(payload) < 0 ? -1 : 0;
        case CWebSocketFrame::kBinary: return m_funcOnBinary(payload) < 0 ? -2 : 0;
        case CWebSocketFrame::kClose: stopReceiving(); return 0;
        case CWebSocketFrame::kPing: return answerPing(payload);
        case CWebSocketFrame::kPong: print("ws client recv pong frame\n"); return 0;
        default: return kUnexpectedFrame;
    }
}

/// Returns 0.
int CWebSocketClient::refuseAsTooBig() {
    endConnection(kMessageTooBig, "message too big");
    return 0;
}

/// Returns 0: the fault is printed here, before the connection ends.
int CWebSocketClient::refuseAsProtocolError() {
    print(kFrameError, kUnexpectedFrame);
    endConnection(kProtocolError, "protocol error");
    return 0;
}

}  // namespace quarn
