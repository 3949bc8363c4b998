// Peers and checks for the socket tests, on the system's own calls.
#pragma once

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>

#include "platform/descriptor.h"
#include "support/support.h"

namespace net_test {

using platform::Descriptor;
using support::DescriptorLimit;
using support::kPatience;

inline const std::string kLocal = "127.0.0.1";
/// For what is sure not to come.
inline constexpr int kBriefly = 30;

/// For a change of state that no event announces.
template <class Condition>
bool eventually(Condition condition) {
    for (int waited = 0; waited < kPatience; ++waited) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

/// Fails a test that leaves a descriptor or a thread behind.
class LeakChecked : public support::InTempFolder {
protected:
    void SetUp() override {
        // The thread sanitizer starts a thread of its own with the first one.
        std::thread([&] { m_threads = threadCount() - 1; }).join();
        m_descriptors = support::openDescriptors();
    }
    void TearDown() override {
        EXPECT_TRUE(eventually([&] { return threadCount() <= m_threads; }));
        EXPECT_EQ(support::openDescriptors(), m_descriptors);
    }

private:
    static long threadCount() { return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}); }

    long m_threads = 0;
    std::size_t m_descriptors = 0;
};

inline int optionOf(int socket, int level, int name) {
    int value = -1;
    socklen_t size = sizeof value;
    EXPECT_EQ(getsockopt(socket, level, name, &value, &size), 0);
    return value;
}

/// Whether it is on, the idle time and the interval.
inline std::vector<int> keepAliveOf(int socket) {
    return {optionOf(socket, SOL_SOCKET, SO_KEEPALIVE), optionOf(socket, IPPROTO_TCP, TCP_KEEPIDLE),
            optionOf(socket, IPPROTO_TCP, TCP_KEEPINTVL)};
}

inline bool isReadable(int socket, int timeout = kPatience) {
    pollfd watched{socket, POLLIN, 0};
    return poll(&watched, 1, timeout) == 1;
}

inline Descriptor acceptFrom(int listener) {
    return Descriptor(isReadable(listener) ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1);
}

inline void say(const Descriptor& socket, std::string_view bytes) {
    EXPECT_EQ(send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), std::ssize(bytes));
}

/// Fewer bytes when the peer closes first.
inline std::string hear(const Descriptor& socket, std::size_t count) {
    std::string bytes(count, '\0');
    bytes.resize(std::max<ssize_t>(recv(socket.get(), bytes.data(), count, MSG_WAITALL), 0));
    return bytes;
}

inline void closeWithReset(Descriptor socket) {
    const linger atOnce{1, 0};
    setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &atOnce, sizeof atOnce);
}

inline sockaddr_in addressOf(const std::string& host, int port) {
    return {AF_INET, htons(port), {inet_addr(host.c_str())}, {}};
}

/// As a stream socket it refuses every connect, and keeps others from taking the port.
struct BoundSocket {
    explicit BoundSocket(int type = SOCK_STREAM, const std::string& host = kLocal, int wantedPort = 0)
        : socket(::socket(AF_INET, type | SOCK_CLOEXEC, 0)) {
        sockaddr_in address = addressOf(host, wantedPort);
        socklen_t size = sizeof address;
        EXPECT_EQ(bind(socket.get(), reinterpret_cast<sockaddr*>(&address), size), 0) << std::strerror(errno);
        getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }

    Descriptor socket;
    int port = 0;
};

struct Listener : BoundSocket {
    explicit Listener(const std::string& host = kLocal) : BoundSocket(SOCK_STREAM, host) {
        listen(socket.get(), SOMAXCONN);
    }

    Descriptor accept() const { return acceptFrom(socket.get()); }

    /// Fills the queue, so that further connects get no answer at all.
    void stall() {
        listen(socket.get(), 0);
        filler = Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_in address = addressOf(kLocal, port);
        EXPECT_EQ(connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_TRUE(isReadable(socket.get()));
    }
    /// Refuses further connects. Only a connection accepted before keeps others from taking the port.
    void refuse() const { shutdown(socket.get(), SHUT_RDWR); }

    Descriptor filler;
};

struct UdpPeer : BoundSocket {
    explicit UdpPeer(const std::string& host = kLocal, int wantedPort = 0)
        : BoundSocket(SOCK_DGRAM, host, wantedPort) {}

    /// Empty when nothing comes.
    std::string receive(int timeout = kPatience) {
        if (!isReadable(socket.get(), timeout)) return {};
        std::string bytes(65536, '\0');
        socklen_t size = sizeof sender;
        bytes.resize(
            recvfrom(socket.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sender), &size));
        return bytes;
    }
    void send(const sockaddr_in& to, std::string_view bytes) const {
        sendto(socket.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    sockaddr_in sender{};  ///< Of the last datagram.
};

}  // namespace net_test
