// The receive thread of the TCP client.
#include <array>
#include <system_error>
#include <utility>

#include "quarn/net/tcpclient.h"
#include "quarn/net/wakesocket.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

using detail::Awaited;
using platform::Deadline;

constexpr int kHandshakeTimeoutMs = 3000;
constexpr int kChunkSize = 16384;
constexpr char kStopWord[] = "@exit_auto_recv";
/// The least time between two reconnects, against a peer that accepts and closes at once.
constexpr int kReconnectSpacingMs = 250;

thread_local const CTcpClientBase* t_pReceivingFor = nullptr;

}  // namespace

int CTcpClientBase::setAutoReceive(bool bEnable, FuncOnOutput funcOnOutput) {
    if (bEnable && !funcOnOutput) return -1;
    if (stopAutoReceive() < 0) return -3;
    if (!bEnable) return 0;
    return startAutoReceive(std::move(funcOnOutput)) < 0 ? -4 : 0;
}

int CTcpClientBase::startAutoReceive(FuncOnOutput funcOnOutput) {
    if (isReceiveThread()) return -127;
    const std::lock_guard lock(m_threadMutex);
    if (m_bAutoReceive) return -127;
    joinReceiveThread();

    m_nWakeSocket.set(detail::WakeSocket::open());
    if (!m_nWakeSocket.get()) return -1;
    m_funcOnOutput = std::move(funcOnOutput);
    m_bStopRequested = false;
    m_bAutoReceive = true;
    try {
        m_thread = std::thread(&CTcpClientBase::runReceiveThread, this, storedTarget(), m_nSocket.lease());
        if (m_semStarted.wait(kHandshakeTimeoutMs) == 0) return 0;
        requestStop();
        joinReceiveThread();
    } catch (const std::system_error&) {
        m_nWakeSocket.set(nullptr);
        m_bAutoReceive = false;
    }
    return -127;
}

int CTcpClientBase::stopAutoReceive() {
    if (isReceiveThread()) {
        m_bStopRequested = true;
        return -3;
    }
    const std::lock_guard lock(m_threadMutex);
    return stopReceiveThread();
}

/// The caller holds `m_threadMutex`.
int CTcpClientBase::stopReceiveThread() {
    if (!m_thread.joinable()) return 0;
    if (const int result = requestStop(); result < 0) return result;
    if (m_semExited.wait(kHandshakeTimeoutMs) < 0) return -3;
    joinReceiveThread();
    return 0;
}

int CTcpClientBase::deliver(const char* pData, int nLength) {
    return m_bAutoReceive && m_funcOnOutput ? m_funcOnOutput(pData, nLength) : -1;
}

bool CTcpClientBase::isReceiveThread() const { return t_pReceivingFor == this; }

int CTcpClientBase::requestStop() {
    m_bStopRequested = true;
    const auto wake = m_nWakeSocket.get();
    return wake ? wake->wake(kStopWord) : 0;
}

void CTcpClientBase::joinReceiveThread() {
    if (!m_thread.joinable()) return;
    m_thread.join();
    // A post that nobody waited for must not speak for the next thread.
    m_semStarted.wait(0);
    m_semExited.wait(0);
}

void CTcpClientBase::runReceiveThread(const Target& target, Lease socket) {
    t_pReceivingFor = this;
    receiveAndReconnect(target, std::move(socket));
    m_nWakeSocket.set(nullptr);
    if (const auto funcOnLost = m_funcOnLost.get(); funcOnLost && !m_bStopRequested) funcOnLost();
    m_bAutoReceive = false;
    m_semExited.post();
}

void CTcpClientBase::receiveAndReconnect(const Target& target, Lease socket) {
    const auto wake = m_nWakeSocket.get();
    const int timeout = m_nIoTimeout;
    m_semStarted.post();

    Deadline nextReconnect = Deadline::in(0);
    do {
        const bool peerClosed = receiveUntilPeerCloses(detail::SharedSocket::number(socket), timeout, *wake);
        // A close by another thread reads like one by the peer, but is meant to last.
        if (m_bStopRequested || !m_nSocket.close(std::exchange(socket, nullptr))) return;
        if (!peerClosed || !m_bAutoReconnect || !detail::pause(nextReconnect, wake.get())) return;
        nextReconnect = Deadline::in(kReconnectSpacingMs);
        socket = reconnect(target, *wake);
    } while (socket);
}

/// False after an error or a stop.
bool CTcpClientBase::receiveUntilPeerCloses(int nSocket, int nTimeout, const detail::WakeSocket& wake) {
    std::array<char, kChunkSize> chunk;
    while (!m_bStopRequested) {
        const Awaited awaited = detail::await({nSocket, platform::Direction::Receive}, Deadline::in(nTimeout), &wake);
        if (awaited == Awaited::TimedOut) continue;
        if (awaited == Awaited::Failed) print("WSAGetLastError = %d\n", platform::lastSocketError());
        if (awaited != Awaited::Ready) return false;

        const int count = platform::receiveSome(nSocket, chunk.data(), kChunkSize);
        if (count == 0) return true;
        if (count < 0 && !platform::wouldBlock()) return false;
        if (count > 0) deliver(chunk.data(), count);
    }
    return false;
}

CTcpClientBase::Lease CTcpClientBase::reconnect(const Target& target, const detail::WakeSocket& wake) {
    platform::Descriptor fresh;
    if (dial(target, 0, &wake, fresh) < 0) return nullptr;
    Lease socket = m_nSocket.fill(std::move(fresh));
    // Checked after the socket is in place: a `close` that gave up waiting for this thread has then either seen the
    // socket, or is seen here.
    if (!m_bStopRequested) return socket;
    m_nSocket.close(socket);
    return nullptr;
}

}  // namespace quarn
