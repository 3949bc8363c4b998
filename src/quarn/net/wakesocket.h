// Not part of the public interface.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "platform/socket.h"

namespace quarn::detail {

/// A UDP socket through which one thread ends another's waits, by a datagram that the socket sends to itself.
/// The datagram is never taken out, so every later wait ends, too.
class WakeSocket {
public:
    /// Null when there is no socket to be had.
    static std::shared_ptr<const WakeSocket> open();

    /// Returns 0, -1 the socket's address cannot be read, -2 the datagram cannot be sent.
    int wake(std::string_view word) const;

    int get() const { return m_socket.get(); }

private:
    explicit WakeSocket(platform::Descriptor socket) : m_socket(std::move(socket)) {}

    platform::Descriptor m_socket;
};

enum class Awaited { Ready, TimedOut, Failed, Woken };

/// Waits for a socket. Being woken comes before being ready; `pWake` may be null.
Awaited await(platform::Watch watch, platform::Deadline deadline, const WakeSocket* pWake);
/// Lets time pass. False when it was cut short.
bool pause(platform::Deadline deadline, const WakeSocket* pWake);

}  // namespace quarn::detail
