// A request and its reply over UDP.
#pragma once

#include <string>

namespace quarn {

/// Each attempt sends the request three times and waits `nTimeout` ms for a datagram from that address and port that
/// is not empty; the reply is its first 4096 bytes. Below 1, the time-out is 3000 and the attempts are 3.
/// Returns 0, or -2 for no reply or no such address or port.
int udpExchangeOnSocket(int nSocket, const std::string& sRequest, const std::string& sAddress, int nPort, int nTimeout,
                        int nAttempts, std::string& sReply);
/// The same on a socket of its own; the text has no effect. Returns 0, -1 no socket, -4 the exchange fails.
int udpExchange(const std::string& sText, const std::string& sRequest, const std::string& sAddress, int nPort,
                int nTimeout, int nAttempts, std::string& sReply);

}  // namespace quarn
