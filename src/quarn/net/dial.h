// The connects of connect.h for a thread that may be told to give up. Not part of the public interface.
#pragma once

#include <string>

#include "quarn/net/socket.h"
#include "quarn/net/wakesocket.h"

namespace quarn::detail {

/// `connectOnSocket` and `unixConnectOnSocket`, for which being woken counts as a time-out. `pWake` may be null.
int dialInet(int nSocket, const std::string& sAddress, int nPort, int nTimeout, const tagKEEP_ALIVE_T* pKeepAlive,
             const WakeSocket* pWake);
int dialUnix(int nSocket, const std::string& sPath, int nTimeout, const WakeSocket* pWake);

}  // namespace quarn::detail
