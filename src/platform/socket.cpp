#include "platform/socket.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "platform/path.h"

namespace platform {
namespace {

template <class Address>
const sockaddr* generic(const Address& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

template <class Address>
sockaddr* generic(Address& address) {
    return reinterpret_cast<sockaddr*>(&address);
}

Endpoint toEndpoint(const sockaddr_in& address) { return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)}; }

std::pair<int, int> levelAndName(SocketOption option) {
    switch (option) {
        case SocketOption::ReuseAddress: return {SOL_SOCKET, SO_REUSEADDR};
        case SocketOption::KeepAlive: return {SOL_SOCKET, SO_KEEPALIVE};
        case SocketOption::KeepAliveIdleSeconds: return {IPPROTO_TCP, TCP_KEEPIDLE};
        case SocketOption::KeepAliveIntervalSeconds: return {IPPROTO_TCP, TCP_KEEPINTVL};
        case SocketOption::KeepAliveProbes: return {IPPROTO_TCP, TCP_KEEPCNT};
    }
    return {-1, -1};
}

WaitResult endWait(WaitResult result, int error) {
    errno = error;
    return result;
}

WaitResult waitFor(Watch watch, Deadline deadline) { return waitForAny({&watch, 1}, deadline); }

}  // namespace

int lastSocketError() { return errno; }

bool wouldBlock() { return errno == EAGAIN || errno == EINPROGRESS; }

sockaddr_in toSockaddr(Endpoint endpoint) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    address.sin_addr.s_addr = htonl(endpoint.address);
    return address;
}

std::optional<sockaddr_un> makeUnixEndpoint(std::wstring_view path) {
    const std::string native = nativePath(path);
    sockaddr_un address{AF_UNIX, {}};
    if (native.empty() || native.size() >= sizeof address.sun_path) return std::nullopt;
    std::ranges::copy(native, address.sun_path);
    return address;
}

Descriptor openSocket(SocketKind kind) {
    const int family = kind == SocketKind::Unix ? AF_UNIX : AF_INET;
    const int type = kind == SocketKind::Udp ? SOCK_DGRAM : SOCK_STREAM;
    return Descriptor(::socket(family, type | SOCK_CLOEXEC, 0));
}

bool bindTo(int socket, Endpoint local) { return ::bind(socket, generic(toSockaddr(local)), sizeof(sockaddr_in)) == 0; }

bool bindTo(int socket, const sockaddr_un& local) { return ::bind(socket, generic(local), sizeof local) == 0; }

bool startListening(int socket, int backlog) { return ::listen(socket, backlog) == 0; }

std::optional<Endpoint> localEndpoint(int socket) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(socket, generic(address), &size) < 0 || address.sin_family != AF_INET) return std::nullopt;
    return toEndpoint(address);
}

void startConnect(int socket, Endpoint peer) {
    static_cast<void>(::connect(socket, generic(toSockaddr(peer)), sizeof(sockaddr_in)));
}

bool startConnect(int socket, const sockaddr_un& peer) {
    return ::connect(socket, generic(peer), sizeof peer) == 0 || errno != EAGAIN;
}

bool hasNoPeer(int socket) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    return ::getpeername(socket, generic(address), &size) < 0 && errno == ENOTCONN;
}

void shutDown(int socket) { ::shutdown(socket, SHUT_RDWR); }

bool removeSocketFile(const sockaddr_un& address) {
    struct stat status {};
    if (::lstat(address.sun_path, &status) < 0) return true;
    return S_ISSOCK(status.st_mode) && ::unlink(address.sun_path) == 0;
}

bool setNonBlocking(int socket, bool on) {
    int value = on;
    return ::ioctl(socket, FIONBIO, &value) == 0;
}

bool setOption(int socket, SocketOption option, int value) {
    const auto [level, name] = levelAndName(option);
    return ::setsockopt(socket, level, name, &value, sizeof value) == 0;
}

bool setTimeout(int socket, Direction direction, int milliseconds) {
    const long limit = std::max(milliseconds, 0);
    const timeval value{limit / 1000, limit % 1000 * 1000};
    const int name = direction == Direction::Receive ? SO_RCVTIMEO : SO_SNDTIMEO;
    return ::setsockopt(socket, SOL_SOCKET, name, &value, sizeof value) == 0;
}

WaitResult waitForAny(std::span<Watch> watches, Deadline deadline) {
    std::vector<pollfd> polled;
    polled.reserve(watches.size());
    for (Watch& watch : watches) {
        // poll would pass over it, and sit out the whole time.
        if (watch.socket < 0) return endWait(WaitResult::Failed, EBADF);
        watch.ready = false;
        polled.push_back({watch.socket, static_cast<short>(watch.direction == Direction::Send ? POLLOUT : POLLIN), 0});
    }

    const long count = TEMP_FAILURE_RETRY(::poll(polled.data(), polled.size(), deadline.millisecondsLeft()));
    if (count < 0) return WaitResult::Failed;
    if (count == 0) return endWait(WaitResult::TimedOut, ETIMEDOUT);

    for (std::size_t at = 0; at < polled.size(); ++at) {
        if (polled[at].revents & POLLNVAL) return endWait(WaitResult::Failed, EBADF);
        watches[at].ready = polled[at].revents != 0;
    }
    return WaitResult::Ready;
}

WaitResult waitReadable(int socket, Deadline deadline) { return waitFor({socket, Direction::Receive}, deadline); }

WaitResult waitWritable(int socket, Deadline deadline) { return waitFor({socket, Direction::Send}, deadline); }

int receiveSome(int socket, void* buffer, int size) {
    return static_cast<int>(TEMP_FAILURE_RETRY(::recv(socket, buffer, size, MSG_DONTWAIT)));
}

int sendSome(int socket, const void* data, std::size_t size) {
    const std::size_t offered = std::min<std::size_t>(size, INT_MAX);
    return static_cast<int>(TEMP_FAILURE_RETRY(::send(socket, data, offered, MSG_NOSIGNAL)));
}

SendResult sendAll(int socket, std::string_view data, int timeoutMs) {
    std::size_t sent = 0;
    Deadline deadline = Deadline::in(timeoutMs);
    while (sent < data.size()) {
        const WaitResult wait = waitWritable(socket, deadline);
        if (wait == WaitResult::Failed) return {SendEnd::WaitFailed, sent};
        if (wait == WaitResult::TimedOut) return {SendEnd::TimedOut, sent};

        const int count = sendSome(socket, data.data() + sent, data.size() - sent);
        if (count < 0 && !wouldBlock()) return {SendEnd::SendFailed, sent};
        if (count > 0) {
            sent += count;
            deadline = Deadline::in(timeoutMs);
        } else if (deadline.hasPassed()) {
            return {SendEnd::TimedOut, sent};  // Short of memory, a socket can be writable and still take nothing.
        }
    }
    return {SendEnd::Complete, sent};
}

std::optional<Datagram> receiveDatagram(int socket, std::size_t maxSize) {
    std::string bytes(maxSize, '\0');
    sockaddr_in sender{};
    socklen_t size = sizeof sender;
    const long count =
        TEMP_FAILURE_RETRY(::recvfrom(socket, bytes.data(), maxSize, MSG_DONTWAIT, generic(sender), &size));
    if (count < 0) return std::nullopt;
    bytes.resize(count);
    return Datagram{toEndpoint(sender), std::move(bytes)};
}

bool sendDatagram(int socket, std::string_view bytes, Endpoint receiver) {
    const sockaddr_in address = toSockaddr(receiver);
    const long count = TEMP_FAILURE_RETRY(
        ::sendto(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL, generic(address), sizeof address));
    return count >= 0;
}

}  // namespace platform
