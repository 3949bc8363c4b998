#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "quarn/async/semaphore.h"
#include "quarn/net/connect.h"
#include "quarn/net/safevariable.h"
#include "quarn/net/sharedsocket.h"
#include "quarn/output.h"

namespace quarn {

namespace detail {
class WakeSocket;
}

/// A stream client for an IPv4 host and port or an AF_UNIX path. Its owner either calls `recv`, or has a receive
/// thread hand every chunk to a callback.
///
/// One thread sets the target, connects and starts the receive thread. Any thread may send, stop and close, the
/// callbacks too; but they must not destroy the client. Time-outs are milliseconds, and one below 1 means the
/// client's own.
class CTcpClientBase {
public:
    CTcpClientBase() = default;
    /// Waits for the receive thread, however long its callback takes.
    virtual ~CTcpClientBase();

    /// A new target closes the connection. Returns 0, or -1 for an empty text or a port above 65535.
    int setInetTarget(const std::string& sHost, unsigned nPort);
    int setUnixTarget(const std::string& sPath);

    /// Closes, then connects to the target; names are not looked up, and the text has no effect.
    /// Returns 0, -127 no target, or a code of the two forms below.
    int connect(int nTimeout, const std::string& sText);
    /// Leaves the target as it is. Returns 0, -1 no socket, -2 no connection.
    int connect(const std::string& sHost, int nPort, int nTimeout, const std::string& sText);
    /// Leaves the target as it is. Returns 0 or -1.
    int connect(const std::string& sPath, int nTimeout);

    /// Stops the receive thread and closes the connection. Returns 0.
    int close();
    bool isConnected() const;

    /// Returns the number of bytes; 0 when none came in time or the peer has closed, which closes the client;
    /// -1 no buffer, -2 the receive thread runs, -3 not connected or the wait fails, -4 the receive fails.
    int recv(char* pBuffer, int nSize, int nTimeout);
    /// Returns the number of bytes sent, which is short when a wait for room took the whole time-out;
    /// -1 no data, -3 not connected or a wait fails, -4 the send fails, which closes the client.
    int send(const char* pData, int nLength, int nTimeout);

    /// 0 or less means 6000. They return 0.
    int setConnectTimeout(int nMilliseconds);
    int setIoTimeout(int nMilliseconds);

    /// Stops the receive thread and, with `bEnable`, starts a new one.
    /// Returns 0, -1 no callback, -3 the old thread does not stop, -4 the new one does not start.
    int setAutoReceive(bool bEnable, FuncOnOutput funcOnOutput);
    /// Returns 0, -1 no wake socket, -127 the thread does not start or one runs already.
    int startAutoReceive(FuncOnOutput funcOnOutput);
    /// Returns 0, -1 or -2 the thread cannot be woken, -3 it has not ended within 3000 ms or is the caller itself.
    /// After a failure it still ends as soon as it can.
    int stopAutoReceive();
    bool isAutoReceive() const { return m_bAutoReceive; }
    /// Returns what the receive callback returns, or -1 when no receive thread runs or it has no callback.
    int deliver(const char* pData, int nLength);

    /// When the peer closes, the receive thread connects to the target again and goes on; when that fails, or a
    /// receive does, it closes the client and ends. With this switched off it never connects. A lost connection then
    /// stays lost, and a failed `send` neither stops the thread nor waits for it: the thread delivers what had arrived,
    /// and ends. So it does after a failed `send` of its own callback.
    void setAutoReconnect(bool bEnable) { m_bAutoReconnect = bEnable; }
    /// Called on the receive thread when it ends without having been stopped: after its last chunk, and with
    /// `isConnected` false. After a failed `send` that stops the thread, it may or may not be called.
    void setOnConnectionLost(const std::function<void()>& funcOnLost) { m_funcOnLost.set(funcOnLost); }

private:
    using Lease = detail::SharedSocket::Lease;

    /// The receive thread reconnects to a copy, since a stop that failed leaves it running beside a new target.
    struct Target {
        bool bInet = false;
        std::string sName;  ///< The host or the path; empty for no target.
        int nPort = 0;
    };

    Target storedTarget() const;
    int connectTo(const Target& target, int nTimeout);
    int dial(const Target& target, int nTimeout, const detail::WakeSocket* pWake, platform::Descriptor& socket) const;
    int ioTimeout(int nTimeout) const { return nTimeout > 0 ? nTimeout : m_nIoTimeout.load(); }
    void closeAfterFailedSend(const Lease& socket);

    bool isReceiveThread() const;
    int stopReceiveThread();
    int requestStop();
    void joinReceiveThread();
    void runReceiveThread(const Target& target, Lease socket);
    void receiveAndReconnect(const Target& target, Lease socket);
    Lease reconnect(const Target& target, const detail::WakeSocket& wake);
    bool receiveUntilPeerCloses(int nSocket, int nTimeout, const detail::WakeSocket& wake);

    std::atomic<int> m_nConnectTimeout = kDefaultConnectTimeout;
    std::atomic<int> m_nIoTimeout = 3000;
    detail::SharedSocket m_nSocket;
    std::atomic<bool> m_bInetTarget = false;
    std::string m_sHost;
    int m_nPort = 0;
    std::string m_sUnixPath;

    std::atomic<bool> m_bAutoReceive = false;
    std::atomic<bool> m_bAutoReconnect = true;
    std::atomic<bool> m_bStopRequested = false;
    FuncOnOutput m_funcOnOutput;
    CSafeVariable<std::function<void()>> m_funcOnLost;
    CSafeVariable<std::shared_ptr<const detail::WakeSocket>> m_nWakeSocket;
    CSemaphoreEx m_semStarted{1};
    CSemaphoreEx m_semExited{1};
    std::mutex m_threadMutex;  ///< Held to start, stop and join the receive thread, and never by that thread.
    std::thread m_thread;
};

class CTcpClientInet : public CTcpClientBase {};

}  // namespace quarn
