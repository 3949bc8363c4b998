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
    return platform::isPort(nPort) ? setTarget({true, sHost, static_cast<int>(nPort)}) : -1;
}

int CTcpClientBase::setUnixTarget(const std::string& sPath) { return setTarget({false, sPath}); }

int CTcpClientBase::setTarget(const Target& target) {
    if (target.sName.empty()) return -1;
    if (target == m_target) return 0;
    close();
    m_target = target;
    return 0;
}

int CTcpClientBase::connect(int nTimeout, const std::string& /*sText*/) {
    if (!m_target.sName.empty()) return connectTo(m_target, nTimeout);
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
    m_socket.reset(std::move(socket));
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
    m_socket.reset();
    return 0;
}

bool CTcpClientBase::isConnected() const { return m_socket.lease() != nullptr; }

int CTcpClientBase::recv(char* pBuffer, int nSize, int nTimeout) {
    if (!pBuffer || nSize < 1) return -1;
    if (m_bAutoReceive) return -2;

    const Lease socket = m_socket.lease();
    const auto wait = platform::waitReadable(SharedSocket::number(socket), platform::Deadline::in(ioTimeout(nTimeout)));
    if (wait == platform::WaitResult::Failed) return -3;
    if (wait == platform::WaitResult::TimedOut) return 0;

    const int count = platform::receiveSome(socket->get(), pBuffer, nSize);
    if (count < 0) return platform::wouldBlock() ? 0 : -4;
    if (count == 0) m_socket.close(socket);
    return count;
}

int CTcpClientBase::send(const char* pData, int nLength, int nTimeout) {
    if (!pData || nLength < 1) return -1;

    const Lease socket = m_socket.lease();
    const auto [end, sent] =
        platform::sendAll(SharedSocket::number(socket), std::string_view(pData, nLength), ioTimeout(nTimeout));
    if (end == platform::SendEnd::WaitFailed) return -3;
    if (end != platform::SendEnd::SendFailed) return static_cast<int>(sent);

    // A connection that has replaced this one meanwhile is sound, and stays.
    if (m_bAutoReconnect && m_socket.lease() == socket) close();
    m_socket.close(socket);
    return -4;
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
