#include "quarn/net/socket.h"

#include <algorithm>

#include "quarn/file/narrowpath.h"
#include "quarn/net/endpoint.h"

namespace quarn {
namespace {

using platform::Descriptor;
using platform::SocketKind;
using platform::SocketOption;

constexpr std::uint32_t kNoAddress = 0xFFFFFFFF;

int toCode(bool succeeded) { return succeeded ? 0 : -1; }

int wholeSeconds(int milliseconds) { return (milliseconds - 1) / 1000 + 1; }

int createSocket(SocketKind kind, int& nSocket, bool bNonBlocking) {
    Descriptor socket = platform::openSocket(kind);
    if (!socket) return -1;
    if (setNonBlocking(socket.get(), bNonBlocking) < 0) return -2;
    if (setReuseAddr(socket.get(), true) < 0) return -3;
    nSocket = socket.release();
    return 0;
}

/// Binds a socket, and leaves address reuse on. It is off while the system chooses a port: a UDP socket might else get
/// one that another such socket has already.
bool bindWithReuse(int nSocket, const std::string& sAddress, int nPort) {
    return setReuseAddr(nSocket, nPort > 0) == 0 && bindSocket(nSocket, sAddress, nPort) == 0 &&
           setReuseAddr(nSocket, true) == 0;
}

int createBoundSocket(SocketKind kind, const std::string& sAddress, int nPort, int& nSocket, bool bNonBlocking) {
    int created = -1;
    if (createSocket(kind, created, bNonBlocking) < 0) return -1;
    Descriptor socket(created);
    const bool wantsBinding = !sAddress.empty() || platform::isPort(nPort);
    if (wantsBinding && !bindWithReuse(socket.get(), sAddress, nPort)) return -3;
    nSocket = socket.release();
    return 0;
}

}  // namespace

int createTcpSocket(int& nSocket, bool bNonBlocking) { return createSocket(SocketKind::Tcp, nSocket, bNonBlocking); }

int createUdpSocket(int& nSocket, bool bNonBlocking) { return createSocket(SocketKind::Udp, nSocket, bNonBlocking); }

int createTcpSocket(const std::string& sLocalAddress, int nLocalPort, int& nSocket, bool bNonBlocking) {
    return createBoundSocket(SocketKind::Tcp, sLocalAddress, nLocalPort, nSocket, bNonBlocking);
}

int createUdpSocket(const std::string& sLocalAddress, int nLocalPort, int& nSocket, bool bNonBlocking) {
    return createBoundSocket(SocketKind::Udp, sLocalAddress, nLocalPort, nSocket, bNonBlocking);
}

int createTcpSocket(const std::string& /*sText*/, int& nSocket, bool bNonBlocking) {
    return createTcpSocket("", -1, nSocket, bNonBlocking);
}

int createUdpSocket(const std::string& /*sText*/, int& nSocket, bool bNonBlocking) {
    return createUdpSocket("", -1, nSocket, bNonBlocking);
}

int closeSocket(int nSocket) { return platform::closeDescriptor(nSocket); }

int bindSocket(int nSocket, const std::string& sAddress, int nPort) {
    const auto local =
        sAddress.empty() ? detail::inetEndpoint("0.0.0.0", nPort) : detail::inetEndpoint(sAddress, std::max(nPort, 0));
    return toCode(local && platform::bindTo(nSocket, *local));
}

int udpBind(int nPort, int* pSocket, int* pLocalPort) {
    if (!platform::isPort(nPort) || !pSocket) return -1;
    Descriptor socket = platform::openSocket(SocketKind::Udp);
    if (!socket) return -2;
    if (!bindWithReuse(socket.get(), "", nPort)) return -3;
    if (pLocalPort) *pLocalPort = getLocalPort(socket.get());
    *pSocket = socket.release();
    return 0;
}

int getLocalPort(int nSocket) {
    const auto local = platform::localEndpoint(nSocket);
    return local && local->port != 0 ? local->port : -1;
}

int setNonBlocking(int nSocket, bool bOn) { return toCode(platform::setNonBlocking(nSocket, bOn)); }

int setReuseAddr(int nSocket, bool bOn) {
    return toCode(platform::setOption(nSocket, SocketOption::ReuseAddress, bOn));
}

int setRecvTimeout(int nSocket, int nMilliseconds) {
    return toCode(platform::setTimeout(nSocket, platform::Direction::Receive, nMilliseconds));
}

int setSendTimeout(int nSocket, int nMilliseconds) {
    return toCode(platform::setTimeout(nSocket, platform::Direction::Send, nMilliseconds));
}

int setKeepAlive(int nSocket, const tagKEEP_ALIVE_T& keepAlive) {
    if (keepAlive.nOn && std::min({keepAlive.nIdle, keepAlive.nInterval, keepAlive.nCount}) < 1) return -1;
    if (!platform::setOption(nSocket, SocketOption::KeepAlive, keepAlive.nOn)) return -2;
    if (!keepAlive.nOn) return 0;
    if (!platform::setOption(nSocket, SocketOption::KeepAliveIdleSeconds, wholeSeconds(keepAlive.nIdle))) return -3;
    if (!platform::setOption(nSocket, SocketOption::KeepAliveIntervalSeconds, wholeSeconds(keepAlive.nInterval))) {
        return -3;
    }
    return 0;
}

int makeSockaddr(const std::string& sAddress, int nPort, sockaddr_in& address) {
    const auto port = static_cast<std::uint16_t>(platform::isPort(nPort) ? nPort : 0);
    address = platform::toSockaddr(detail::inetEndpoint(sAddress, port).value_or(platform::Endpoint{kNoAddress, port}));
    return 0;
}

void makeUnixAddress(sockaddr_un& address, const std::string& sPath) {
    address = platform::makeUnixEndpoint(detail::widePath(sPath)).value_or(sockaddr_un{AF_UNIX, {}});
}

std::string getUnixPath(const sockaddr_un& address) {
    return {std::begin(address.sun_path), std::ranges::find(address.sun_path, '\0')};
}

}  // namespace quarn
