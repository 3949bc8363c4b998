// Listening stream sockets, in blocking mode and with a backlog of 5.
#pragma once

#include <string>

namespace quarn {

/// Listens on any local address; port 0 is an ephemeral one. `pLocalPort` may be null.
/// Returns 0, -1 a null `pSocket`, -2 no socket, -3 address reuse cannot be set, -4 the port is outside 0 to 65535 or
/// cannot be bound, -5 it cannot listen.
int tcpListen(int nPort, int* pSocket, int* pLocalPort);

/// Makes the path's folder, and replaces a socket that stands at the path.
/// Returns 0, -1 a null `pSocket`, -2 what stands at the path is no socket or cannot be removed, -3 the folder cannot
/// be made, -4 no socket, -5 the path has more than 107 bytes or cannot be bound, -6 it cannot listen.
int unixListen(const std::string& sPath, int* pSocket);

}  // namespace quarn
