#include "quarn/net/wakesocket.h"

#include <vector>

#include "quarn/text/print.h"

namespace quarn::detail {
namespace {

Awaited awaitAny(std::vector<platform::Watch> watches, platform::Deadline deadline, const WakeSocket* pWake) {
    if (pWake) watches.push_back({pWake->get(), platform::Direction::Receive});
    const platform::WaitResult result = platform::waitForAny(watches, deadline);
    if (result == platform::WaitResult::Failed) return Awaited::Failed;
    if (result == platform::WaitResult::TimedOut) return Awaited::TimedOut;
    return pWake && watches.back().ready ? Awaited::Woken : Awaited::Ready;
}

}  // namespace

std::shared_ptr<const WakeSocket> WakeSocket::open() {
    // No address reuse: another socket could then get the same port, and with it the datagram.
    platform::Descriptor socket = platform::openSocket(platform::SocketKind::Udp);
    if (!socket || !platform::bindTo(socket.get(), platform::Endpoint{})) return nullptr;
    const auto local = platform::localEndpoint(socket.get());
    if (!local) return nullptr;

    // Connected to itself, it hears nobody else. What slipped in before that is thrown away.
    platform::startConnect(socket.get(), platform::Endpoint{platform::kLoopbackAddress, local->port});
    while (platform::receiveDatagram(socket.get(), 1)) continue;
    return std::shared_ptr<const WakeSocket>(new WakeSocket(std::move(socket)));
}

int WakeSocket::wake(std::string_view word) const {
    const auto local = platform::localEndpoint(get());
    if (!local) {
        printError("getsockname dwError = %ld\n", platform::lastSocketError());
        return -1;
    }
    if (!platform::sendDatagram(get(), word, {platform::kLoopbackAddress, local->port})) {
        printError("sendto dwError = %ld\n", platform::lastSocketError());
        return -2;
    }
    return 0;
}

Awaited await(platform::Watch watch, platform::Deadline deadline, const WakeSocket* pWake) {
    return awaitAny({watch}, deadline, pWake);
}

bool pause(platform::Deadline deadline, const WakeSocket* pWake) {
    return awaitAny({}, deadline, pWake) == Awaited::TimedOut;
}

}  // namespace quarn::detail
