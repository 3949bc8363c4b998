/*
 * Plays scripts against real TCP connections on a thread of its own, one after another. Each wait
 * on a socket also watches the stop event, which the destructor raises before it joins the thread,
 * so no silent client can hold up the end of a test. A Connection keeps bytes that arrived beyond
 * what a read asked for, and the next read takes them first.
 */
#include "support/scriptedserver.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <system_error>

namespace support {
namespace {

/// False when the server is told to stop first.
bool waitFor(int socket, short event, int stopSignal) {
    pollfd watched[] = {{socket, event, 0}, {stopSignal, POLLIN, 0}};
    while (poll(watched, std::size(watched), -1) < 0) {
        if (errno != EINTR) return false;
    }
    // A stop wins even when the socket is ready too. The event is never read, so once raised it
    // ends every later wait as well.
    return watched[1].revents == 0;
}

}  // namespace

Connection::~Connection() { close(m_socket); }

bool Connection::receive() {
    if (!waitFor(m_socket, POLLIN, m_stopSignal)) return false;
    char piece[65536];
    const ssize_t count = recv(m_socket, piece, sizeof piece, 0);
    if (count > 0) m_received.append(piece, count);
    return count > 0;
}

std::string Connection::read(std::size_t count) {
    while (m_received.size() < count && receive()) continue;
    // With "abcdef" received, read(4) gives "abcd" and keeps "ef". A count beyond what is there,
    // such as npos, takes everything.
    std::string bytes = m_received.substr(0, count);
    m_received.erase(0, count);
    return bytes;
}

std::string Connection::readThrough(std::string_view delimiter) {
    while (m_received.find(delimiter) == std::string::npos) {
        if (!receive()) return read(m_received.size());
    }
    // "GET /\r\n\r\nbody" read through "\r\n\r\n" has the delimiter at 5, so 5 + 4 = 9 bytes are
    // taken and "body" stays.
    return read(m_received.find(delimiter) + delimiter.size());
}

bool Connection::send(std::string_view bytes) {
    while (!bytes.empty() && waitFor(m_socket, POLLOUT, m_stopSignal)) {
        // MSG_DONTWAIT leaves the waiting to waitFor, which a stop can end; MSG_NOSIGNAL makes a
        // closed peer an error instead of a SIGPIPE.
        const ssize_t count = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && errno != EAGAIN) break;
        // After EAGAIN the count is -1, which must remove nothing before the next wait.
        bytes.remove_prefix(std::max<ssize_t>(count, 0));
    }
    return bytes.empty();
}

void Connection::awaitArrival() {
    // No event tells of it, so the queue is looked at every millisecond, until a stop or an error on the socket.
    pollfd watched[] = {{m_socket, 0, 0}, {m_stopSignal, POLLIN, 0}};
    // SIOCOUTQ counts the bytes that the peer has not acknowledged yet.
    int queued = 0;
    while (ioctl(m_socket, SIOCOUTQ, &queued) == 0 && queued > 0 && poll(watched, std::size(watched), 1) <= 0) continue;
}

void Connection::resetOnClose() {
    // Lingering for zero seconds makes close drop unsent data and send a reset.
    const linger atOnce{.l_onoff = 1, .l_linger = 0};
    setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce);
}

ScriptedServer::ScriptedServer(std::vector<Script> scripts)
    : m_listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), m_stopSignal(eventfd(0, EFD_CLOEXEC)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    socklen_t size = sizeof address;
    const int on = 1;
    // Accepted sockets inherit TCP_NODELAY from the listener. The port is still 0 at bind, so the
    // system picks a free one, and getsockname writes it back into `address`.
    if (setsockopt(m_listener, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) < 0 || bind(m_listener, generic, size) < 0 ||
        listen(m_listener, SOMAXCONN) < 0 || getsockname(m_listener, generic, &size) < 0) {
        throw std::system_error(errno, std::generic_category(), "listen");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&ScriptedServer::play, this, std::move(scripts));
}

ScriptedServer::~ScriptedServer() {
    eventfd_write(m_stopSignal, 1);
    finish();
    close(m_listener);
    close(m_stopSignal);
}

void ScriptedServer::finish() {
    // Without a stop this waits for a client for every script, so a test calls it once its
    // connections are made or sure to come.
    if (m_thread.joinable()) m_thread.join();
}

void ScriptedServer::play(const std::vector<Script>& scripts) const {
    for (const Script& script : scripts) {
        if (!waitFor(m_listener, POLLIN, m_stopSignal)) return;
        // Lives for one round of the loop, so its socket is closed before the next client is
        // accepted.
        Connection connection(accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC), m_stopSignal);
        script(connection);
    }
}

}  // namespace support
