#include "quarn/net/udpexchange.h"

#include <utility>

#include "quarn/net/datagram.h"
#include "quarn/net/endpoint.h"

namespace quarn {
namespace {

using platform::Deadline;

constexpr int kDefaultTimeoutMs = 3000;
constexpr int kDefaultAttempts = 3;
constexpr int kCopiesPerAttempt = 3;

std::optional<std::string> attempt(int nSocket, const std::string& sRequest, platform::Endpoint peer, int nTimeout) {
    if (platform::waitWritable(nSocket, Deadline::in(nTimeout)) != platform::WaitResult::Ready) return std::nullopt;
    for (int copy = 0; copy < kCopiesPerAttempt; ++copy) platform::sendDatagram(nSocket, sRequest, peer);

    const Deadline deadline = Deadline::in(nTimeout);
    while (auto datagram = detail::awaitDatagram(nSocket, deadline)) {
        if (datagram->sender == peer && !datagram->bytes.empty()) return std::move(datagram->bytes);
    }
    return std::nullopt;
}

}  // namespace

int udpExchangeOnSocket(int nSocket, const std::string& sRequest, const std::string& sAddress, int nPort, int nTimeout,
                        int nAttempts, std::string& sReply) {
    const auto peer = detail::inetEndpoint(sAddress, nPort);
    if (!peer) return -2;
    for (int left = nAttempts > 0 ? nAttempts : kDefaultAttempts; left > 0; --left) {
        if (auto reply = attempt(nSocket, sRequest, *peer, nTimeout > 0 ? nTimeout : kDefaultTimeoutMs)) {
            sReply = std::move(*reply);
            return 0;
        }
    }
    return -2;
}

int udpExchange(const std::string& /*sText*/, const std::string& sRequest, const std::string& sAddress, int nPort,
                int nTimeout, int nAttempts, std::string& sReply) {
    const platform::Descriptor socket = detail::openRequestSocket();
    if (!socket) return -1;
    return udpExchangeOnSocket(socket.get(), sRequest, sAddress, nPort, nTimeout, nAttempts, sReply) < 0 ? -4 : 0;
}

}  // namespace quarn
