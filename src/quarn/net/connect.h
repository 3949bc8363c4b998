// Connecting within a time-out in milliseconds. The socket is left in non-blocking mode.
#pragma once

#include <functional>
#include <string>

#include "quarn/net/socket.h"

namespace quarn {

/// What a time-out of 0 or less means for a TCP connect.
inline constexpr int kDefaultConnectTimeout = 6000;
inline constexpr tagKEEP_ALIVE_T kDefaultKeepAlive{1, 1000, 100, 9};
/// Probes less eagerly than the default.
inline constexpr tagKEEP_ALIVE_T kRelaxedKeepAlive{1, 3000, 300, 9};

/// Connects the caller's socket and never closes it. A null `pKeepAlive` means `kDefaultKeepAlive`.
/// Returns 0, -1 not a dotted IPv4 address or a port outside 1 to 65535, -2 the mode cannot be set, -3 timed out,
/// -4 refused or unreachable, -5 the caller's keep-alive record fails, -6 the default one does.
int connectOnSocket(int nSocket, const std::string& sAddress, int nPort, int nTimeout,
                    const tagKEEP_ALIVE_T* pKeepAlive);
/// The same with a new socket. Returns 0, -1 as above, -3 no socket, or -4 to -8 for -2 to -6 above.
int connectWithTimeout(const std::string& sAddress, int nPort, int& nSocket, int nTimeout,
                       const tagKEEP_ALIVE_T* pKeepAlive);

/// Connects the caller's AF_UNIX socket and never closes it. A time-out of 0 or less is no limit.
/// Returns 0, -1 the path does not exist or has more than 107 bytes, -2 the mode cannot be set, -3 timed out,
/// -4 refused.
int unixConnectOnSocket(int nSocket, const std::string& sPath, int nTimeout);
/// The same with a new socket. Returns 0, -1 as above, -17 no socket, or -18 to -20 for -2 to -4 above.
int unixConnectWithTimeout(const std::string& sPath, int& nSocket, int nTimeout);

/// Connects on a thread of its own, which calls `funcOnDone` once: with the socket, which is then the callback's, or
/// with -1 no socket, -2 the mode cannot be set, -4 timed out, -5 refused, unreachable or no such address or port,
/// -6 keep-alive fails, -127 cancelled.
///
/// `funcCancel` may be called from any thread at any time, and does nothing once the connect has ended. It returns 0,
/// or -1 or -2 when the thread cannot be told.
///
/// Returns 0, or -1 without a callback or when the connect did not begin. If the thread was made by then, it still
/// calls back.
int asyncConnect(const std::string& sAddress, int nPort, int nTimeout, std::function<void(int)> funcOnDone,
                 std::function<int()>& funcCancel);

}  // namespace quarn
