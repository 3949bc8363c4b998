// The client's connection. Its receive thread is in tcpreceiver.cpp.
#include "quarn/net/tcpclient.h"

#include <utility>

#include "quarn/net/dial.h"

namespace quarn {
namespace {

using detail::SharedSocket;

int orDefault(int nMilliseconds) { return nMilliseconds > 0 ? nMilliseconds : kDefaultConnectTimeout; }

}  // namespace

CTcpClientBase::~CTcpClientBase() {
    close();
    joinReceiveThread();
}

int CTcpClientBase::setInetTarget(const std::string& sHost, unsigned nPort) {
    if (sHost.empty() || !platform::isPort(nPort)) return -1;
    if (m_bInetTarget && sHost == m_sHost && std::cmp_equal(nPort, m_nPort)) return 0;
    close();
    m_sHost = sHost;
    m_nPort = static_cast<int>(nPort);
    m_bInetTarget = true;
    return 0;
}

int CTcpClientBase::setUnixTarget(const std::string& sPath) {
    if (sPath.empty()) return -1;
    if (!m_bInetTarget && sPath == m_sUnixPath) return 0;
    close();
    m_sUnixPath = sPath;
    m_bInetTarget = false;
    return 0;
}

CTcpClientBase::Target CTcpClientBase::storedTarget() const {
    return m_bInetTarget ? Target{true, m_sHost, m_nPort} : Target{false, m_sUnixPath};
}

int CTcpClientBase::connect(int nTimeout, const std::string& /*sText*/) {
    if (const Target target = storedTarget(); !target.sName.empty()) return connectTo(target, nTimeout);
    close();
    return -127;
}

int CTcpClientBase::connect(const std::string& sHost, int nPort, int nTimeout, const std::string& /*sText*/) {
    return connectTo({true, sHost, nPort}, nTimeout);
}

int CTcpClientBase::connect(const std::string& sPath, int nTimeout) { return connectTo({false, sPath}, nTimeout); }

int CTcpClientBase::connectTo(const Target& target, int nTimeout) {
    close();
    platform::Descriptor socket;
    if (const int result = dial(target, nTimeout, nullptr, socket); result < 0) return result;
    m_nSocket.reset(std::move(socket));
    return 0;
}

int CTcpClientBase::dial(const Target& target, int nTimeout, const detail::WakeSocket* pWake,
                         platform::Descriptor& socket) const {
    if (nTimeout < 1) nTimeout = m_nConnectTimeout;
    if (!target.bInet) {
        socket = platform::openSocket(platform::SocketKind::Unix);
        return detail::dialUnix(socket.get(), target.sName, nTimeout, pWake) < 0 ? -1 : 0;
    }
    int created = -1;
    if (createTcpSocket(created, true) < 0) return -1;
    socket = platform::Descriptor(created);
    return detail::dialInet(socket.get(), target.sName, target.nPort, nTimeout, nullptr, pWake) < 0 ? -2 : 0;
}

int CTcpClientBase::close() {
    stopAutoReceive();
    m_nSocket.reset();
    return 0;
}

bool CTcpClientBase::isConnected() const { return m_nSocket.lease() != nullptr; }

int CTcpClientBase::recv(char* pBuffer, int nSize, int nTimeout) {
    if (!pBuffer || nSize < 1) return -1;
    if (m_bAutoReceive) return -2;

    const Lease socket = m_nSocket.lease();
    const auto wait = platform::waitReadable(SharedSocket::number(socket), platform::Deadline::in(ioTimeout(nTimeout)));
    if (wait == platform::WaitResult::Failed) return -3;
    if (wait == platform::WaitResult::TimedOut) return 0;

    const int count = platform::receiveSome(socket->get(), pBuffer, nSize);
    if (count < 0) return platform::wouldBlock() ? 0 : -4;
    if (count == 0) m_nSocket.close(socket);
    return count;
}

int CTcpClientBase::send(const char* pData, int nLength, int nTimeout) {
    if (!pData || nLength < 1) return -1;

    const Lease socket = m_nSocket.lease();
    const auto [end, sent] =
        platform::sendAll(SharedSocket::number(socket), std::string_view(pData, nLength), ioTimeout(nTimeout));
    if (end == platform::SendEnd::WaitFailed) return -3;
    if (end != platform::SendEnd::SendFailed) return static_cast<int>(sent);

    closeAfterFailedSend(socket);
    return -4;
}

/// A connection that has replaced `socket` meanwhile is sound, and stays; so does its receive thread.
void CTcpClientBase::closeAfterFailedSend(const Lease& socket) {
    if (!m_bAutoReconnect || isReceiveThread()) {
        m_nSocket.close(socket);
        return;
    }
    const std::lock_guard lock(m_threadMutex);
    if (m_nSocket.close(socket)) stopReceiveThread();
}

int CTcpClientBase::setConnectTimeout(int nMilliseconds) {
    m_nConnectTimeout = orDefault(nMilliseconds);
    return 0;
}

int CTcpClientBase::setIoTimeout(int nMilliseconds) {
    m_nIoTimeout = orDefault(nMilliseconds);
    return 0;
}

}  // namespace quarn
