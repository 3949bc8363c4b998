#include "quarn/net/connect.h"

#include <optional>

#include "platform/file.h"
#include "quarn/file/narrowpath.h"
#include "quarn/handup.h"
#include "quarn/net/dial.h"
#include "quarn/net/endpoint.h"
#include "quarn/text/address.h"

namespace quarn {
namespace {

using platform::Deadline;
using platform::Descriptor;

constexpr int kFullQueueRetryMs = 10;

bool isInetPeer(const std::string& sAddress, int nPort) {
    return isIPv4(sAddress) && nPort != 0 && platform::isPort(nPort);
}

std::optional<sockaddr_un> unixPeer(const std::string& sPath) {
    const std::wstring path = detail::widePath(sPath);
    return platform::exists(path) ? platform::makeUnixEndpoint(path) : std::nullopt;
}

/// Returns 0, -3 not in time, -4 not connected.
int finishConnect(int nSocket, Deadline deadline, const detail::WakeSocket* pWake) {
    if (detail::await({nSocket, platform::Direction::Send}, deadline, pWake) != detail::Awaited::Ready) return -3;
    return platform::hasNoPeer(nSocket) ? -4 : 0;
}

}  // namespace

int detail::dialInet(int nSocket, const std::string& sAddress, int nPort, int nTimeout,
                     const tagKEEP_ALIVE_T* pKeepAlive, const WakeSocket* pWake) {
    const auto peer = inetEndpoint(sAddress, nPort);
    if (!peer || !isInetPeer(sAddress, nPort)) return -1;
    if (setNonBlocking(nSocket, true) < 0) return -2;

    platform::startConnect(nSocket, *peer);
    const Deadline deadline = Deadline::in(nTimeout > 0 ? nTimeout : kDefaultConnectTimeout);
    if (const int result = finishConnect(nSocket, deadline, pWake); result < 0) return result;

    if (pKeepAlive) return setKeepAlive(nSocket, *pKeepAlive) < 0 ? -5 : 0;
    return setKeepAlive(nSocket, kDefaultKeepAlive) < 0 ? -6 : 0;
}

int detail::dialUnix(int nSocket, const std::string& sPath, int nTimeout, const WakeSocket* pWake) {
    const auto peer = unixPeer(sPath);
    if (!peer) return -1;
    if (setNonBlocking(nSocket, true) < 0) return -2;

    const Deadline deadline = nTimeout > 0 ? Deadline::in(nTimeout) : Deadline::never();
    while (!platform::startConnect(nSocket, *peer)) {
        if (deadline.hasPassed() || !pause(Deadline::in(kFullQueueRetryMs), pWake)) return -3;
    }
    return finishConnect(nSocket, deadline, pWake);
}

int connectOnSocket(int nSocket, const std::string& sAddress, int nPort, int nTimeout,
                    const tagKEEP_ALIVE_T* pKeepAlive) {
    return detail::dialInet(nSocket, sAddress, nPort, nTimeout, pKeepAlive, nullptr);
}

int connectWithTimeout(const std::string& sAddress, int nPort, int& nSocket, int nTimeout,
                       const tagKEEP_ALIVE_T* pKeepAlive) {
    if (!isInetPeer(sAddress, nPort)) return -1;
    Descriptor socket = platform::openSocket(platform::SocketKind::Tcp);
    if (!socket) return -3;
    const int result = connectOnSocket(socket.get(), sAddress, nPort, nTimeout, pKeepAlive);
    if (result < 0) return result == -1 ? -1 : detail::handUp(result, 2);
    nSocket = socket.release();
    return 0;
}

int unixConnectOnSocket(int nSocket, const std::string& sPath, int nTimeout) {
    return detail::dialUnix(nSocket, sPath, nTimeout, nullptr);
}

int unixConnectWithTimeout(const std::string& sPath, int& nSocket, int nTimeout) {
    if (!unixPeer(sPath)) return -1;
    Descriptor socket = platform::openSocket(platform::SocketKind::Unix);
    if (!socket) return -17;
    const int result = unixConnectOnSocket(socket.get(), sPath, nTimeout);
    if (result < 0) return result == -1 ? -1 : detail::handUp(result, 16);
    nSocket = socket.release();
    return 0;
}

}  // namespace quarn
