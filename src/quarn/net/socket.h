// Making, binding and tuning sockets. A socket is an `int`, -1 for none; one that a function hands out is the caller's
// to close with `closeSocket`. A function that fails leaves no socket open and its out parameters alone.
#pragma once

#include <cstdint>
#include <string>

#include "platform/socket.h"

namespace quarn {

/// The times are milliseconds, except for `CTcpConnect::setKeepAlive`.
struct tagKEEP_ALIVE_T {
    std::int32_t nOn = 0;
    std::int32_t nIdle = 0;  ///< Before the first probe.
    std::int32_t nInterval = 0;
    std::int32_t nCount = 0;
};

/// An IPv4 socket with address reuse on. Returns 0, -1 no socket, -2 the mode cannot be set, -3 nor can reuse.
int createTcpSocket(int& nSocket, bool bNonBlocking);
int createUdpSocket(int& nSocket, bool bNonBlocking);
/// Also binds it with `bindSocket`, unless the address is empty and the port is outside 0 to 65535.
/// Returns 0, -1 the form above fails, -3 the binding fails.
int createTcpSocket(const std::string& sLocalAddress, int nLocalPort, int& nSocket, bool bNonBlocking);
int createUdpSocket(const std::string& sLocalAddress, int nLocalPort, int& nSocket, bool bNonBlocking);
/// Without a binding; the text has no effect. Returns 0 or -1.
int createTcpSocket(const std::string& sText, int& nSocket, bool bNonBlocking);
int createUdpSocket(const std::string& sText, int& nSocket, bool bNonBlocking);

/// Returns 0, or -1 when the socket is not open.
int closeSocket(int nSocket);

/// An empty address is any local one. With an address, a negative port is an ephemeral one like 0.
/// Returns 0, or -1 for any other port outside 0 to 65535 or when the system refuses.
int bindSocket(int nSocket, const std::string& sAddress, int nPort);
/// A UDP socket with address reuse on, bound to any local address. `pLocalPort` may be null.
/// Returns 0, -1 a port outside 0 to 65535 or a null `pSocket`, -2 no socket, -3 it cannot be bound.
int udpBind(int nPort, int* pSocket, int* pLocalPort);
/// Returns the port of a bound socket, or -1.
int getLocalPort(int nSocket);

/// These return 0 or -1. A time-out of 0 or less is none.
int setNonBlocking(int nSocket, bool bOn);
int setReuseAddr(int nSocket, bool bOn);
int setRecvTimeout(int nSocket, int nMilliseconds);
int setSendTimeout(int nSocket, int nMilliseconds);

/// The times are rounded up to whole seconds; the number of probes stays the system's.
/// Returns 0, -1 it is on and another field is below 1, -2 it cannot be switched, -3 the times are refused.
int setKeepAlive(int nSocket, const tagKEEP_ALIVE_T& keepAlive);

/// A text that is no address gives 255.255.255.255, and a number that is no port gives port 0. Returns 0.
int makeSockaddr(const std::string& sAddress, int nPort, sockaddr_in& address);
/// A path of more than 107 bytes leaves the path field empty.
void makeUnixAddress(sockaddr_un& address, const std::string& sPath);
std::string getUnixPath(const sockaddr_un& address);

}  // namespace quarn
