// IPv4 and AF_UNIX sockets. No call raises SIGPIPE or gives up because of a signal, and descriptors may be of any
// size. After a failure, `lastSocketError` says why.
#pragma once

#include <netinet/in.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/deadline.h"
#include "platform/descriptor.h"

namespace platform {

/// The calling thread's error number.
int lastSocketError();
/// Whether the call that just failed would have had to wait.
bool wouldBlock();

// Addresses

constexpr bool isPort(long long number) { return number >= 0 && number <= 0xFFFF; }

inline constexpr std::uint32_t kAnyAddress = 0;
inline constexpr std::uint32_t kLoopbackAddress = 0x7F000001;

struct Endpoint {
    std::uint32_t address = kAnyAddress;  ///< The most significant octet is the first.
    std::uint16_t port = 0;

    bool operator==(const Endpoint&) const = default;
};

sockaddr_in toSockaddr(Endpoint endpoint);

/// Nothing for a path that names no file or does not fit the record.
std::optional<sockaddr_un> makeUnixEndpoint(std::wstring_view path);

// Making and connecting

enum class SocketKind { Tcp, Udp, Unix };

/// A new socket, in blocking mode.
Descriptor openSocket(SocketKind kind);

bool bindTo(int socket, Endpoint local);
bool bindTo(int socket, const sockaddr_un& local);
bool startListening(int socket, int backlog);
std::optional<Endpoint> localEndpoint(int socket);

/// Begins to connect a non-blocking socket, which turns writable when that has ended either way; `hasNoPeer` then
/// tells which.
void startConnect(int socket, Endpoint peer);
/// The same, but false while the listener's queue is full: nothing has begun then, and nothing signals room.
bool startConnect(int socket, const sockaddr_un& peer);
/// Whether asking for the peer's address fails with ENOTCONN.
bool hasNoPeer(int socket);

/// Ends both directions, which wakes every thread that waits on the socket. Bytes that have arrived can still be read.
void shutDown(int socket);

/// Clears the place for a new AF_UNIX socket. False when anything but a socket stands there, which then stays.
bool removeSocketFile(const sockaddr_un& address);

// Options

enum class SocketOption { ReuseAddress, KeepAlive, KeepAliveIdleSeconds, KeepAliveIntervalSeconds, KeepAliveProbes };
enum class Direction { Receive, Send };

bool setNonBlocking(int socket, bool on);
bool setOption(int socket, SocketOption option, int value);
/// Limits the calls on a blocking socket; 0 or less lifts the limit.
bool setTimeout(int socket, Direction direction, int milliseconds);

// Waiting

enum class WaitResult { Ready, TimedOut, Failed };

struct Watch {
    int socket = -1;
    Direction direction = Direction::Receive;
    bool ready = false;  ///< Set by the wait. An error or a closed connection makes a socket ready, too.
};

/// Waits until at least one socket is ready. It fails when one of them is not open.
WaitResult waitForAny(std::span<Watch> watches, Deadline deadline);
WaitResult waitReadable(int socket, Deadline deadline);
WaitResult waitWritable(int socket, Deadline deadline);

// Sending and receiving. The counts are bytes, or -1.

/// Never waits. 0 means that the peer has closed.
int receiveSome(int socket, void* buffer, int size);
/// Waits only on a blocking socket.
int sendSome(int socket, const void* data, std::size_t size);

enum class SendEnd { Complete, TimedOut, WaitFailed, SendFailed };
struct SendResult {
    SendEnd end = SendEnd::Complete;
    std::size_t sent = 0;
};

/// Sends everything through a non-blocking socket. It gives up when `timeoutMs` pass without progress.
SendResult sendAll(int socket, std::string_view data, int timeoutMs);

struct Datagram {
    Endpoint sender;
    std::string bytes;
};

/// Never waits. What is beyond `maxSize` is lost.
std::optional<Datagram> receiveDatagram(int socket, std::size_t maxSize);
bool sendDatagram(int socket, std::string_view bytes, Endpoint receiver);

}  // namespace platform
