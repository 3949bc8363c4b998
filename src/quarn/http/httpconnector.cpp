// The course of CHttpConnector::open, and how it connects.
#include "quarn/http/httpconnector.h"

#include <algorithm>
#include <utility>

#include "platform/socket.h"
#include "quarn/http/fields.h"
#include "quarn/net/connect.h"
#include "quarn/net/dns.h"
#include "quarn/net/endpoint.h"
#include "quarn/text/address.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

constexpr int kDnsTimeout = 6000;
constexpr int kFallbackConnectTimeout = 3000;
constexpr std::size_t kMaxWatchedAttempts = 64;

struct Attempt {
    std::string address;
    platform::Descriptor socket;  ///< Closed once the attempt has failed.
};

/// Null when all attempts fail or the time runs out.
Attempt* firstConnected(std::vector<Attempt>& attempts, platform::Deadline deadline) {
    while (!attempts.empty()) {
        std::vector<platform::Watch> watches(std::min(attempts.size(), kMaxWatchedAttempts));
        for (std::size_t at = 0; at < watches.size(); ++at) {
            watches[at] = {attempts[at].socket.get(), platform::Direction::Send};
        }
        if (platform::waitForAny(watches, deadline) != platform::WaitResult::Ready) break;

        for (std::size_t at = 0; at < watches.size(); ++at) {
            if (!watches[at].ready) continue;
            const int socket = watches[at].socket;
            if (!platform::hasNoPeer(socket) && setKeepAlive(socket, kRelaxedKeepAlive) == 0) return &attempts[at];
            attempts[at].socket.close();
        }
        std::erase_if(attempts, [](const Attempt& attempt) { return !attempt.socket; });
    }
    return nullptr;
}

}  // namespace

CHttpConnector::CHttpConnector() : m_pBuffer(std::make_unique_for_overwrite<char[]>(m_nBufferSize)) {}

int CHttpConnector::open(int nType, const std::string& sUrl, CHttpHeader& response) {
    if (const int result = settleType(nType); result < 0) return result;
    tagHTTP_URL_T url;
    if (detail::breaksLine(sUrl) || parseHttpUrl(sUrl, url) < 0 || url.sScheme != "http") return -4;
    CHttpHeader request;
    if (const int result = buildRequest(nType, url, request); result < 0) return result;

    platform::Descriptor socket;
    const std::string& host = hasProxy() ? m_sProxyHost : url.sHost;
    const int port = hasProxy() ? m_nProxyPort : url.nPort;
    if (const int result = prepareConnect(host, port, socket, m_nTimeout, m_sInterface); result < 0) {
        print("prepareConnect error %d\n", result);
        return -9;
    }
    if (const int result = requestServer(socket.get(), request, response); result < 0) {
        printError("request server error %d\n", result);
        return -10;
    }
    if (const int result = checkStatus(response); result < 0) return result;
    m_nSocket = std::move(socket);
    return 0;
}

int CHttpConnector::resolveHost(const std::string& sHost, std::vector<std::string>& vecAddresses,
                                std::vector<std::string>& vecSecond) const {
    if (isIPv4(sHost)) return -1;
    if (const int result = udpDns(sHost, kDnsTimeout, vecAddresses, vecSecond, m_vecDnsServers, false); result < 0) {
        print("udpDns error %d\n", result);
        return -2;
    }
    return vecAddresses.empty() ? -3 : 0;
}

int CHttpConnector::prepareConnect(const std::string& sHost, int nPort, platform::Descriptor& socket, int nTimeout,
                                   const std::string& /*sInterface*/) {
    std::vector<std::string> addresses, unused;
    if (isIPv4(sHost)) {
        addresses = {sHost};
    } else if (const int result = resolveHost(sHost, addresses, unused); result < 0) {
        printError("convert %s to ip error %d\n", sHost, result);
        return -2;
    }
    m_nSocket.close();
    if (const int result = connectAny(addresses, nPort, nTimeout, socket); result < 0) {
        printError("nonblock connect %d error %d\n", nPort, result);
        return -3;
    }
    return 0;
}

int CHttpConnector::connectAny(const std::vector<std::string>& vecAddresses, int nPort, int nTimeout,
                               platform::Descriptor& socket) {
    if (vecAddresses.empty()) return -1;
    std::vector<Attempt> attempts;
    for (const std::string& address : vecAddresses) {
        const auto peer = detail::inetEndpoint(address, nPort);
        if (!peer) continue;
        int fd = -1;
        if (createTcpSocket(fd, true) < 0) return -2;
        attempts.push_back({address, platform::Descriptor(fd)});
        platform::startConnect(fd, *peer);
    }

    Attempt* winner =
        firstConnected(attempts, platform::Deadline::in(nTimeout > 0 ? nTimeout : kFallbackConnectTimeout));
    if (!winner) return -3;
    print("connect ok: %s, %s\n", "", winner->address);
    socket = std::move(winner->socket);
    return 0;
}

int CHttpConnector::requestServer(int nSocket, CHttpHeader& request, CHttpHeader& response) {
    if (nSocket < 0) return -1;
    const int sent = m_sBodyFile.empty() ? sendWithData(nSocket, request) : sendWithFile(nSocket, request);
    if (sent < 0) return sent;
    if (const int result = receiveFinalHeader(nSocket, response); result < 0) return result;
    return readFraming(response);
}

}  // namespace quarn
