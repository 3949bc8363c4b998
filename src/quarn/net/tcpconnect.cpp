#include "quarn/net/tcpconnect.h"

#include <algorithm>
#include <new>

#include "quarn/net/connect.h"
#include "quarn/text/bytes.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

using platform::Deadline;
using platform::SocketOption;
using platform::WaitResult;

constexpr int kSendTimeoutMs = 3000;

}  // namespace

int CTcpConnect::init(int nSocket) {
    hold(nSocket);
    if (!m_pBuffer) m_pBuffer.reset(new (std::nothrow) char[m_nBufferSize]);
    if (m_pBuffer) return 0;
    print("CTcpConnect::init malloc buffer error\n");
    return -1;
}

int CTcpConnect::attach(int nSocket) {
    if (nSocket < 0) return -1;
    hold(nSocket);
    return 0;
}

void CTcpConnect::hold(int nSocket) {
    const int held = detail::SharedSocket::number(m_socket.lease());
    if (nSocket != held) m_socket.reset(platform::Descriptor(nSocket));
}

int CTcpConnect::close() {
    m_socket.reset();
    return 0;
}

int CTcpConnect::getSocket(int& nSocket) const {
    const auto socket = m_socket.lease();
    if (!socket) return -1;
    nSocket = socket->get();
    return 0;
}

bool CTcpConnect::isClosed() const {
    const auto socket = m_socket.lease();
    return !socket || platform::hasNoPeer(socket->get());
}

int CTcpConnect::recv(char* pBuffer, int nSize, int nTimeout) {
    const auto socket = m_socket.lease();
    if (!socket || !m_pBuffer || !pBuffer || nSize < 1) return -1;

    const WaitResult wait =
        platform::waitReadable(socket->get(), nTimeout > 0 ? Deadline::in(nTimeout) : Deadline::never());
    if (wait == WaitResult::Failed || m_socket.lease() != socket) return -2;
    if (wait == WaitResult::TimedOut) return 0;

    const int count = platform::receiveSome(socket->get(), pBuffer, std::min(nSize, m_nBufferSize));
    if (count < 0) return platform::wouldBlock() ? 0 : -3;
    if (count == 0 && !m_socket.close(socket)) return -3;
    return count;
}

int CTcpConnect::send(const char* pData, int nLength) {
    const auto socket = m_socket.lease();
    if (!socket || !pData || nLength < 1) return -1;

    const WaitResult wait = platform::waitWritable(socket->get(), Deadline::in(kSendTimeoutMs));
    if (wait == WaitResult::Failed) return -2;
    if (wait == WaitResult::TimedOut) return 0;

    int sent = 0;
    while (sent < nLength) {
        const int count = platform::sendSome(socket->get(), pData + sent, nLength - sent);
        if (count < 0 && !platform::wouldBlock()) return -3;
        if (count <= 0) break;
        sent += count;
    }
    return sent;
}

int CTcpConnect::send(const std::string& sData) { return send(sData.data(), lengthOf(sData)); }

int CTcpConnect::setKeepAlive(const tagKEEP_ALIVE_T& keepAlive) {
    const auto socket = m_socket.lease();
    if (!socket || !platform::setOption(socket->get(), SocketOption::KeepAlive, keepAlive.nOn)) return -1;
    if (!keepAlive.nOn) return 0;
    if (!platform::setOption(socket->get(), SocketOption::KeepAliveIdleSeconds, keepAlive.nIdle)) return -2;
    if (!platform::setOption(socket->get(), SocketOption::KeepAliveIntervalSeconds, keepAlive.nInterval)) return -3;
    if (!platform::setOption(socket->get(), SocketOption::KeepAliveProbes, keepAlive.nCount)) return -4;
    return 0;
}

int connectWithTimeout(const std::string& sAddress, int nPort, CTcpConnect& connection, int nTimeout,
                       const tagKEEP_ALIVE_T* pKeepAlive) {
    int socket = -1;
    if (connectWithTimeout(sAddress, nPort, socket, nTimeout, pKeepAlive) < 0) return -1;
    return connection.attach(socket);
}

int unixConnectWithTimeout(const std::string& sPath, CTcpConnect& connection, int nTimeout) {
    int socket = -1;
    if (const int result = unixConnectWithTimeout(sPath, socket, nTimeout); result < 0) return result;
    return connection.attach(socket);
}

}  // namespace quarn
