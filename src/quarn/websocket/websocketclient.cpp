// Opening and closing the client's connection.
#include "quarn/websocket/websocketclient.h"

#include <utility>
#include <vector>

#include "quarn/net/dns.h"
#include "quarn/text/address.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

/// How long the server may take to answer the opening or the closing handshake.
constexpr int kHandshakeTimeout = 3000;
constexpr unsigned short kNormalClosure = 1000;
constexpr char kNormalReason[] = "normal";

/// Returns 0, or the code of `connect`.
int resolve(const std::string& sHost, int nTimeout, std::string& sAddress) {
    if (isIPv4(sHost)) {
        sAddress = sHost;
        return 0;
    }
    std::vector<std::string> addresses;
    std::vector<std::string> reserved;
    if (const int nResult = udpDns(sHost, nTimeout, addresses, reserved, {}, false); nResult < 0) {
        print("udpDns %s error %d\n", sHost, nResult);
        return -3;
    }
    if (addresses.empty()) {
        print("udpDns %s empty\n", sHost);
        return -4;
    }
    sAddress = addresses.front();
    return 0;
}

}  // namespace

CWebSocketClient::CWebSocketClient(int nUserValue) : m_nUserValue(nUserValue) {
    // A connection that the TCP client made by itself would have had no handshake.
    m_tcpClient.setAutoReconnect(false);
    m_tcpClient.setOnConnectionLost([this] { m_semDrained.close(); });
}

CWebSocketClient::~CWebSocketClient() {
    close();
    disconnect();  // The close callback may have connected again.
}

int CWebSocketClient::setCallbacks(FuncOnMessage funcOnText, FuncOnMessage funcOnBinary, FuncOnClose funcOnClose) {
    if (!funcOnText || !funcOnBinary) return -1;
    m_funcOnText = std::move(funcOnText);
    m_funcOnBinary = std::move(funcOnBinary);
    m_funcOnClose = std::move(funcOnClose);
    return 0;
}

int CWebSocketClient::setDeflateOffer(bool bOffer) {
    m_bOfferDeflate = bOffer;
    return 0;
}

int CWebSocketClient::setSendTimeout(int nMilliseconds) {
    m_nSendTimeout = nMilliseconds > 0 ? nMilliseconds : kDefaultSendTimeout;
    return 0;
}

int CWebSocketClient::connect(const std::string& sUrl, int nTimeout) {
    if (!m_funcOnText || !m_funcOnBinary) return -1;
    if (isWorker()) return -7;

    const auto url = detail::parseUrl(sUrl);
    if (!url) {
        print("CWebSocketClient match url error\n");
        return -2;
    }
    const std::string sKey = detail::makeHandshakeKey();
    const bool bOfferDeflate = m_bOfferDeflate;
    const auto request = detail::makeHandshakeRequest(*url, sKey, bOfferDeflate);
    if (!request) return -9;
    std::string sAddress;
    if (const int nResult = resolve(url->sHost, nTimeout, sAddress); nResult < 0) return nResult;

    disconnect();
    m_sKey = sKey;
    m_bDeflateOffered = bOfferDeflate;
    const int nResult = open(sAddress, url->nPort, nTimeout, *request);
    if (nResult < 0) {
        stopReceiving();
        release();
    }
    return nResult;
}

int CWebSocketClient::open(const std::string& sAddress, int nPort, int nTimeout, const CHttpHeader& request) {
    if (m_tcpClient.setInetTarget(sAddress, nPort) < 0) return -5;
    if (m_tcpClient.connect(nTimeout, "") < 0) return -6;

    m_semHandshake.reset();
    m_semDrained.reset();
    m_bSending = true;
    m_bReceiving = true;
    if (m_cache.start(std::bind_front(&CWebSocketClient::onFrame, this)) < 0) return -7;
    if (m_tcpClient.setAutoReceive(true, std::bind_front(&CWebSocketClient::onReceive, this)) < 0) return -8;
    return sendHandshake(request) < 0 ? -9 : 0;
}

int CWebSocketClient::sendHandshake(const CHttpHeader& request) {
    detail::withQueryHidden(request).print();
    const std::string text = request.toString();
    if (std::cmp_not_equal(m_tcpClient.send(text.data(), static_cast<int>(text.size()), -1), text.size())) return -2;
    return m_semHandshake.wait(kHandshakeTimeout) == 0 && m_bConnected ? 0 : -3;
}

int CWebSocketClient::close() {
    if (isWorker()) {
        if (isConnected()) endConnection(kNormalClosure, kNormalReason);
        stopReceiving();
    } else if (disconnect() && m_funcOnClose) {
        m_funcOnClose(m_nUserValue);
    }
    return 0;
}

/// False when there was no connection.
bool CWebSocketClient::disconnect() {
    // Cleared first, because a failing send below comes back here.
    if (!m_bConnected.exchange(false)) return false;
    if (m_tcpClient.isConnected()) {
        stopReceiving();
    } else {
        m_semDrained.wait();  // The receive thread may still be handing on what had arrived.
    }
    sendCloseFrame(kNormalClosure, kNormalReason);
    release();
    return true;
}

void CWebSocketClient::release() {
    m_bSending = false;
    m_semDrained.close();
    m_tcpClient.close();
    m_cache.clear();

    m_bConnected = false;  // A reply may have been accepted after `connect` had given up on it.
    m_bHandshakeDone = false;
    m_deflater.reset();
    m_inflater.reset();
    m_unfinished.reset();
}

/// What the worker can do in place of `close`, which waits for the worker's end.
void CWebSocketClient::endConnection(unsigned short nCode, const std::string& sReason) {
    stopReceiving();
    sendCloseFrame(nCode, sReason);
    m_bSending = false;
    // Closing while the server still sends would reset the connection, and the server might never read the code.
    m_semDrained.wait(kHandshakeTimeout);
    m_tcpClient.close();
    m_semDrained.close();
}

}  // namespace quarn
