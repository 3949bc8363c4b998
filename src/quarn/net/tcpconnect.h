#pragma once

#include <memory>
#include <string>

#include "quarn/net/sharedsocket.h"
#include "quarn/net/socket.h"

namespace quarn {

/// Owns a stream socket that was connected elsewhere. One thread may close or replace it while another sends or
/// receives; that call then fails at once.
class CTcpConnect {
public:
    CTcpConnect() : CTcpConnect(-1) {}
    explicit CTcpConnect(int nSocket) { init(nSocket); }
    virtual ~CTcpConnect() = default;

    /// Takes the socket, or none for -1, and allocates the buffer. Returns 0, or -1 when that fails.
    int init(int nSocket);
    /// Closes the socket held and takes this one. Returns 0, or -1 for a negative one.
    int attach(int nSocket);
    /// Returns 0.
    int close();

    /// The socket stays this object's. Returns 0, or -1 when none is held.
    int getSocket(int& nSocket) const;
    /// Whether no socket is held, or it has no peer.
    bool isClosed() const;

    /// Receives at most 8192 bytes. A time-out below 1 ms is no limit.
    /// Returns the number of bytes; 0 when none came in time or the peer has closed, which closes the socket;
    /// -1 no socket or no buffer, -2 the wait fails, -3 the receive fails.
    int recv(char* pBuffer, int nSize, int nTimeout);
    /// Waits up to 3 seconds for room, once: a non-blocking socket then takes only what fits.
    /// Returns the number of bytes sent, -1 no socket or no data, -2 the wait fails, -3 the send fails.
    int send(const char* pData, int nLength);
    int send(const std::string& sData);

    /// The times are seconds here. Returns 0, -1 no socket or it cannot be switched, or -2, -3, -4 when the idle time,
    /// the interval or the count is refused.
    int setKeepAlive(const tagKEEP_ALIVE_T& keepAlive);

private:
    void hold(int nSocket);

    detail::SharedSocket m_socket;
    std::unique_ptr<char[]> m_pBuffer;
    const int m_nBufferSize = 8192;
};

/// The functions of connect.h, with the new socket attached to `connection`. The first returns 0 or -1, the second
/// what `unixConnectWithTimeout` returns there.
int connectWithTimeout(const std::string& sAddress, int nPort, CTcpConnect& connection, int nTimeout,
                       const tagKEEP_ALIVE_T* pKeepAlive);
int unixConnectWithTimeout(const std::string& sPath, CTcpConnect& connection, int nTimeout);

}  // namespace quarn
