// The client's sends, which come from its owner and from its worker.
#include <utility>

#include "quarn/handup.h"
#include "quarn/text/bytes.h"
#include "quarn/text/print.h"
#include "quarn/websocket/websocketclient.h"

namespace quarn {
namespace {

/// What the TCP client answers when it is not connected.
constexpr int kTcpNotConnected = -3;
/// Of more pings than this the oldest go unanswered, as RFC 6455 allows (section 5.5.3).
constexpr std::size_t kMaxHeldPongs = 1024;

}  // namespace

/// Runs `write` under the lock, and then, for the owner, closes if it found the connection gone.
template <class Write>
int CWebSocketClient::sendAlone(Write write) {
    if (!isWorker()) holdBackPongs();
    std::unique_lock lock(m_sendMutex);
    const int nResult = write();
    lock.unlock();
    if (isWorker()) return nResult;

    sendHeldPongs();
    if (nResult < 0 && !isConnected()) close();
    return nResult;
}

int CWebSocketClient::sendText(const char* pData, int nLength) {
    return sendMessage(CWebSocketFrame::kText, viewOf(pData, nLength));
}

int CWebSocketClient::sendText(const std::string& text) { return sendMessage(CWebSocketFrame::kText, text); }

int CWebSocketClient::sendBinary(const char* pData, int nLength) {
    return sendMessage(CWebSocketFrame::kBinary, viewOf(pData, nLength));
}

int CWebSocketClient::sendBinary(const std::string& data) { return sendMessage(CWebSocketFrame::kBinary, data); }

int CWebSocketClient::sendCloseFrame(unsigned short nCode, const std::string& sReason) {
    std::string payload;
    appendBigEndian<std::uint16_t>(nCode, payload);
    payload += sReason.empty() ? "unknown" : sReason;

    CWebSocketFrame frame;
    if (frame.initClose(payload) < 0) {
        print("make connection close frame error\n");
        return -1;
    }
    if (send(frame, m_nSendTimeout) < 0) {
        print("send connection close frame error\n");
        return -2;
    }
    return 0;
}

int CWebSocketClient::send(const CWebSocketFrame& frame, int nTimeout) {
    return sendAlone([&] { return writeFrame(frame, nTimeout); });
}

int CWebSocketClient::send(const char* pData, int nLength, int nTimeout) {
    if (pData == nullptr || nLength <= 0) return -1;
    return sendAlone([&] { return writeBytes(pData, nLength, nTimeout); });
}

int CWebSocketClient::sendMessage(int nOpcode, std::string_view payload) {
    if (payload.empty()) return -1;
    if (!m_bConnected) return -2;
    return sendAlone([&] {
        const int nResult = writeMessage(nOpcode, payload);
        // No message may refer back to one that the server has not got.
        if (nResult < 0 || !m_bKeepContext) m_deflater.reset();
        return nResult;
    });
}

/// The worker must not wait for the owner's frame: that may be waiting for a server which waits for the worker to read.
int CWebSocketClient::answerPing(const std::string& payload) {
    CWebSocketFrame pong;
    if (pong.initPong(payload) < 0) return -3;

    const std::lock_guard lock(m_pongMutex);
    if (!m_bOwnerSending) return sendPong(pong);
    if (m_heldPongs.size() == kMaxHeldPongs) m_heldPongs.pop_front();
    m_heldPongs.push_back(std::move(pong));
    return 0;
}

void CWebSocketClient::holdBackPongs() {
    const std::lock_guard lock(m_pongMutex);
    m_bOwnerSending = true;
}

void CWebSocketClient::sendHeldPongs() {
    const std::lock_guard lock(m_pongMutex);
    m_bOwnerSending = false;
    for (const CWebSocketFrame& pong : m_heldPongs) {
        if (sendPong(pong) < 0) break;
    }
    m_heldPongs.clear();
}

int CWebSocketClient::sendPong(const CWebSocketFrame& pong) {
    const std::lock_guard lock(m_sendMutex);
    if (writeFrame(pong, m_nSendTimeout) == 0) return 0;
    print("ws client send pong frame error\n");
    return -4;
}

int CWebSocketClient::writeMessage(int nOpcode, std::string_view payload) {
    CWebSocketFrame frame(nOpcode, "", m_bDeflate, true);
    frame.sPayload = payload;
    if (frame.isCompressed()) {
        if (!m_deflater) m_deflater.emplace(m_nWindowBits);
        if (m_deflater->deflate(frame.sPayload, frame.sPayload, true) < 0) return -3;
    }
    return detail::handUp(writeFrame(frame, m_nSendTimeout));
}

int CWebSocketClient::writeFrame(const CWebSocketFrame& frame, int nTimeout) {
    std::string bytes;
    const int nLength = frame.serialize(bytes, true);
    if (nLength < 0) return -1;
    return writeBytes(bytes.data(), nLength, nTimeout) < 0 ? -2 : 0;
}

int CWebSocketClient::writeBytes(const char* pData, int nLength, int nTimeout) {
    const int nSent = m_bSending ? m_tcpClient.send(pData, nLength, nTimeout) : kTcpNotConnected;
    if (nSent < 0) return detail::handUp(nSent, 16);
    if (nSent == nLength) return 0;

    print("CWebSocketClient::send error, hope %d, real %d\n", nLength, nSent);
    if (nSent > 0) m_bSending = false;  // The server would take the next frame for the rest of this one.
    return -2;
}

}  // namespace quarn
