// Not part of the public interface.
#pragma once

#include <memory>

#include "platform/descriptor.h"
#include "quarn/net/safevariable.h"

namespace quarn::detail {

/// A socket that one thread may close while others work on it. They are woken, and the descriptor stays open until
/// the last of them is done, so that none of them ever meets another file under its number.
class SharedSocket {
public:
    /// Keeps the descriptor open; null for no socket.
    using Lease = std::shared_ptr<const platform::Descriptor>;

    /// -1 for no socket, on which every call fails.
    static int number(const Lease& lease) { return lease ? lease->get() : -1; }

    Lease lease() const { return m_current.get(); }

    /// Closes the socket held, and holds `socket` instead.
    void reset(platform::Descriptor socket = {});
    /// Closes the leased socket, or returns false when it has been closed or replaced already.
    bool close(const Lease& lease);
    /// Takes `socket` only when none is held. Returns its lease, or null.
    Lease fill(platform::Descriptor socket);

private:
    CSafeVariable<Lease> m_current;
};

}  // namespace quarn::detail
