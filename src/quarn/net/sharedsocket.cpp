#include "quarn/net/sharedsocket.h"

#include <utility>

#include "platform/socket.h"

namespace quarn::detail {
namespace {

SharedSocket::Lease share(platform::Descriptor socket) {
    return socket ? std::make_shared<const platform::Descriptor>(std::move(socket)) : nullptr;
}

/// Only when there are others: a shutdown would also hit a duplicate of the descriptor, which a close leaves alone.
void wakeOtherUsers(const SharedSocket::Lease& lease) {
    if (lease.use_count() > 1) platform::shutDown(lease->get());
}

}  // namespace

void SharedSocket::reset(platform::Descriptor socket) { wakeOtherUsers(m_current.exchange(share(std::move(socket)))); }

bool SharedSocket::close(const Lease& lease) {
    if (!m_current.replace(lease, nullptr)) return false;
    wakeOtherUsers(lease);
    return true;
}

SharedSocket::Lease SharedSocket::fill(platform::Descriptor socket) {
    const Lease lease = share(std::move(socket));
    return m_current.replace(nullptr, lease) ? lease : nullptr;
}

}  // namespace quarn::detail
