// What the UDP clients share. Not part of the public interface.
#pragma once

#include <optional>

#include "platform/socket.h"

namespace quarn::detail {

/// A non-blocking socket whose port will be its alone. With address reuse on, the system may give the same ephemeral
/// port to a second socket, which then takes the replies of the first.
inline platform::Descriptor openRequestSocket() {
    platform::Descriptor socket = platform::openSocket(platform::SocketKind::Udp);
    if (!platform::setNonBlocking(socket.get(), true)) return {};
    return socket;
}

/// The next datagram, cut to 4096 bytes. Nothing once the deadline has passed, however many are still queued.
inline std::optional<platform::Datagram> awaitDatagram(int nSocket, platform::Deadline deadline) {
    constexpr std::size_t kMaxSize = 4096;
    while (!deadline.hasPassed() && platform::waitReadable(nSocket, deadline) == platform::WaitResult::Ready) {
        if (auto datagram = platform::receiveDatagram(nSocket, kMaxSize)) return datagram;
    }
    return std::nullopt;
}

}  // namespace quarn::detail
