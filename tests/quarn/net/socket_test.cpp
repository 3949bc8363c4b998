#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <future>
#include <set>

#include "quarn/net/connect.h"
#include "quarn/net/fixtures.h"
#include "quarn/net/listen.h"
#include "quarn/net/udpexchange.h"

namespace net_test {
namespace {

using namespace quarn;
using testing::ElementsAre;
namespace fs = std::filesystem;

using Sockets = LeakChecked;
using Connect = LeakChecked;
using UnixSockets = LeakChecked;
using AsyncConnect = LeakChecked;
using UdpExchange = LeakChecked;

TEST_F(Sockets, AreMadeWithTheirTypeModeAndReuse) {
    int tcp = -1, udp = -1;
    ASSERT_EQ(createTcpSocket(tcp, true), 0);
    ASSERT_EQ(createUdpSocket("no effect", udp, false), 0);
    EXPECT_EQ(optionOf(tcp, SOL_SOCKET, SO_TYPE), SOCK_STREAM);
    EXPECT_EQ(optionOf(udp, SOL_SOCKET, SO_TYPE), SOCK_DGRAM);
    EXPECT_TRUE(fcntl(tcp, F_GETFL) & O_NONBLOCK);
    EXPECT_FALSE(fcntl(udp, F_GETFL) & O_NONBLOCK);
    for (const int socket : {tcp, udp}) {
        EXPECT_EQ(optionOf(socket, SOL_SOCKET, SO_REUSEADDR), 1);
        EXPECT_EQ(fcntl(socket, F_GETFD), FD_CLOEXEC);
        EXPECT_EQ(getLocalPort(socket), -1);
        EXPECT_EQ(closeSocket(socket), 0);
    }
}

TEST_F(Sockets, BindOnlyWhereAskedAndNeverToAWrappedPort) {
    const Listener taken;
    const struct {
        std::string address;
        int port, bindResult, createResult;
    } cases[] = {
        {"", -1, -1, 0},          {"", 70000, -1, 0},      {"", 0, 0, 0},
        {kLocal, -5, 0, 0},       {kLocal, 65536, -1, -3}, {kLocal, taken.port, -1, -3},
        {"localhost", 0, -1, -3}, {"0.0.0.-0", 0, -1, -3}, {"0.0.0.0000", 0, -1, -3},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.address + ":" + std::to_string(row.port));
        const Descriptor plain(socket(AF_INET, SOCK_STREAM, 0));
        EXPECT_EQ(bindSocket(plain.get(), row.address, row.port), row.bindResult);
        int created = -1;
        EXPECT_EQ(createTcpSocket(row.address, row.port, created, true), row.createResult);
        EXPECT_EQ(getLocalPort(Descriptor(created).get()) > 0, row.bindResult == 0);
    }
}

TEST_F(Sockets, EveryUdpSocketIsBoundToAnEphemeralPortOfItsOwn) {
    int socket = -1, port = 0;
    EXPECT_EQ(udpBind(65536, &socket, &port), -1);
    EXPECT_EQ(udpBind(0, nullptr, &port), -1);
    const UdpPeer taken;
    EXPECT_EQ(udpBind(taken.port, &socket, nullptr), -3);

    // Enough that ports drawn with repetition would all but surely meet.
    for (const bool created : {true, false}) {
        std::vector<Descriptor> sockets;
        std::set<int> ports;
        while (sockets.size() < 700) {
            ASSERT_EQ(created ? createUdpSocket(kLocal, -1, socket, true) : udpBind(0, &socket, &port), 0);
            if (created) port = getLocalPort(socket);
            sockets.emplace_back(socket);
            ports.insert(port);
        }
        EXPECT_EQ(ports.size(), sockets.size()) << created;
        EXPECT_EQ(optionOf(socket, SOL_SOCKET, SO_REUSEADDR), 1);
        UdpPeer().send(addressOf(kLocal, port), "x");
        EXPECT_TRUE(isReadable(socket));

        int second = -1;
        ASSERT_EQ(udpBind(port, &second, nullptr), 0);
        closeSocket(second);
    }
}

TEST_F(Sockets, OptionsReachTheSystem) {
    const BoundSocket bound;
    const int socket = bound.socket.get();
    EXPECT_EQ(setKeepAlive(socket, {1, 0, 100, 9}), -1);
    EXPECT_EQ(setKeepAlive(socket, {1, 1000, 100, 0}), -1);
    EXPECT_EQ(setKeepAlive(-1, kDefaultKeepAlive), -2);
    EXPECT_EQ(setKeepAlive(socket, {1, INT_MAX, 100, 9}), -3);
    EXPECT_EQ(setKeepAlive(socket, {1, 2001, 2000, 9}), 0);
    EXPECT_THAT(keepAliveOf(socket), ElementsAre(1, 3, 2));
    EXPECT_EQ(setKeepAlive(socket, {0, 0, 0, 0}), 0);
    EXPECT_THAT(keepAliveOf(socket), ElementsAre(0, 3, 2));

    EXPECT_EQ(setRecvTimeout(socket, 1500), 0);
    EXPECT_EQ(setSendTimeout(socket, 200), 0);
    for (const auto& [name, microseconds] : {std::pair{SO_RCVTIMEO, 1'500'000}, {SO_SNDTIMEO, 200'000}}) {
        timeval limit{};
        socklen_t size = sizeof limit;
        getsockopt(socket, SOL_SOCKET, name, &limit, &size);
        EXPECT_EQ(limit.tv_sec * 1'000'000 + limit.tv_usec, microseconds);
    }
}

TEST_F(Sockets, AddressRecordsAreFilledWhole) {
    sockaddr_in inet;
    std::memset(&inet, 0xFF, sizeof inet);
    EXPECT_EQ(makeSockaddr("192.168.1.2", 0x1234, inet), 0);
    EXPECT_EQ(inet.sin_family, AF_INET);
    EXPECT_EQ(support::toHex({reinterpret_cast<char*>(&inet) + 2, 14}), "1234c0a801020000000000000000");
    EXPECT_EQ(makeSockaddr("192.168.1.-0", 0x1234, inet), 0);
    EXPECT_EQ(support::toHex({reinterpret_cast<char*>(&inet) + 2, 6}), "1234ffffffff");

    sockaddr_un local;
    makeUnixAddress(local, std::string(107, 'a'));
    EXPECT_EQ(getUnixPath(local), std::string(107, 'a'));
    makeUnixAddress(local, std::string(108, 'a'));
    EXPECT_EQ(getUnixPath(local), "");
    std::memset(local.sun_path, 'b', sizeof local.sun_path);
    EXPECT_EQ(getUnixPath(local), std::string(108, 'b'));
}

TEST_F(Sockets, EachFunctionHasItsCodeForNoDescriptorLeft) {
    support::put("file", "");
    int socket = -1;
    std::string reply;
    std::function<int()> cancel;
    std::vector<int> results;
    {
        const DescriptorLimit none(0);
        results = {createTcpSocket(socket, true),
                   udpBind(0, &socket, nullptr),
                   connectWithTimeout(kLocal, 1, socket, 1, nullptr),
                   unixConnectWithTimeout("file", socket, 1),
                   tcpListen(0, &socket, nullptr),
                   unixListen("socket", &socket),
                   udpExchange("", "x", kLocal, 1, 1, 1, reply),
                   asyncConnect(
                       kLocal, 1, 1, [](int) {}, cancel)};
    }
    EXPECT_THAT(results, ElementsAre(-1, -2, -3, -17, -2, -4, -1, -1));
}

TEST_F(Sockets, AWaitOutlastsSignalsAndStillEnds) {
    const auto previous = signal(SIGUSR1, [](int) {});
    const UdpPeer silent;
    std::atomic<bool> done = false;
    std::thread waiter([&] {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(platform::waitReadable(silent.socket.get(), platform::Deadline::in(100)),
                  platform::WaitResult::TimedOut);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
        done = true;
    });
    EXPECT_TRUE(eventually([&] {
        pthread_kill(waiter.native_handle(), SIGUSR1);
        return done.load();
    }));
    waiter.join();
    signal(SIGUSR1, previous);
}

TEST_F(Connect, ReachesAListenerWithTheKeepAliveAskedFor) {
    int listening = -1, port = 0, socket = -1;
    EXPECT_EQ(tcpListen(0, nullptr, &port), -1);
    EXPECT_EQ(tcpListen(65536, &listening, &port), -4);
    EXPECT_EQ(tcpListen(-1, &listening, &port), -4);
    ASSERT_EQ(tcpListen(0, &listening, &port), 0);
    const Descriptor listener(listening);
    EXPECT_EQ(tcpListen(port, &socket, nullptr), -4);

    ASSERT_EQ(connectWithTimeout(kLocal, port, socket, kPatience, nullptr), 0);
    const Descriptor first(socket);
    EXPECT_THAT(keepAliveOf(socket), ElementsAre(1, 1, 1));
    say(first, "hello");
    EXPECT_EQ(hear(acceptFrom(listening), 5), "hello");

    const BoundSocket second;
    ASSERT_EQ(connectOnSocket(second.socket.get(), kLocal, port, 0, &kRelaxedKeepAlive), 0);
    EXPECT_THAT(keepAliveOf(second.socket.get()), ElementsAre(1, 3, 1));
}

TEST_F(Connect, NamesTheStepThatFailed) {
    const Listener open;
    const BoundSocket closed;
    Listener stalled;
    stalled.stall();
    const tagKEEP_ALIVE_T bad{1, 0, 0, 0};
    const struct {
        std::string address;
        int port, timeout, onSocket, withTimeout;
    } cases[] = {
        {"localhost", open.port, kPatience, -1, -1},    {kLocal, 0, kPatience, -1, -1},
        {kLocal, open.port + 65536, kPatience, -1, -1}, {kLocal, stalled.port, kBriefly, -3, -5},
        {kLocal, closed.port, kPatience, -4, -6},       {kLocal, open.port, kPatience, -5, -7},
    };
    for (const auto& row : cases) {
        const BoundSocket own;
        EXPECT_EQ(connectOnSocket(own.socket.get(), row.address, row.port, row.timeout, &bad), row.onSocket);
        int socket = -1;
        EXPECT_EQ(connectWithTimeout(row.address, row.port, socket, row.timeout, &bad), row.withTimeout);
        EXPECT_EQ(socket, -1);
    }
    EXPECT_EQ(connectOnSocket(-1, kLocal, open.port, 1, nullptr), -2);
}

TEST_F(UnixSockets, ListenMakesTheFolderAndReplacesAnOldSocket) {
    for (const std::string path : {"bare", "bare", "new\\folder/socket"}) {
        int listening = -1, socket = -1;
        ASSERT_EQ(unixListen(path, &listening), 0) << path;
        const Descriptor listener(listening);
        ASSERT_EQ(unixConnectWithTimeout(path, socket, 0), 0);
        say(Descriptor(socket), "hello");
        EXPECT_EQ(hear(acceptFrom(listening), 5), "hello");
    }
    EXPECT_TRUE(fs::is_socket("new/folder/socket"));
}

TEST_F(UnixSockets, ListenRemovesNothingButASocket) {
    int socket = -1;
    support::put("file", "precious");
    fs::create_directory("folder");
    fs::create_symlink("nowhere", "link");
    for (const char* path : {"file", "folder", "link"}) EXPECT_EQ(unixListen(path, &socket), -2) << path;
    EXPECT_EQ(support::contentOf("file"), "precious");
    EXPECT_TRUE(fs::is_symlink("link"));

    EXPECT_EQ(unixListen("socket", nullptr), -1);
    EXPECT_EQ(unixListen("file/below/socket", &socket), -3);
    EXPECT_EQ(unixListen("unmade/" + std::string(101, 'a'), &socket), -5);
    EXPECT_FALSE(fs::exists("unmade"));
}

TEST_F(UnixSockets, ConnectNamesTheStepThatFailedAndWaitsForRoomInTheQueue) {
    const std::string longest(107, 'a');
    int listening = -1, socket = -1;
    ASSERT_EQ(unixListen(longest, &listening), 0);
    const Descriptor listener(listening);
    listen(listening, 0);
    ASSERT_EQ(unixConnectWithTimeout(longest, socket, kPatience), 0);
    const Descriptor filler(socket);
    support::put(longest + "a", "");
    support::put("file", "");

    const std::tuple<std::string, int, int> cases[] = {
        {"missing", -1, -1}, {longest + "a", -1, -1}, {longest, -3, -19}, {"file", -4, -20}};
    for (const auto& [path, onSocket, withTimeout] : cases) {
        const Descriptor own(::socket(AF_UNIX, SOCK_STREAM, 0));
        EXPECT_EQ(unixConnectOnSocket(own.get(), path, kBriefly), onSocket);
        EXPECT_EQ(unixConnectWithTimeout(path, socket, kBriefly), withTimeout);
    }

    auto waiting = std::async(std::launch::async, [&] { return unixConnectWithTimeout(longest, socket, 0); });
    acceptFrom(listening);
    ASSERT_EQ(waiting.get(), 0);
    closeSocket(socket);
}

/// A second call of the callback would throw, and so end the test.
struct Attempt {
    Attempt(const std::string& address, int port, int timeout = kPatience) {
        const auto promise = std::make_shared<std::promise<int>>();
        result = promise->get_future();
        const auto onDone = [promise](int code) { promise->set_value(code); };
        EXPECT_EQ(asyncConnect(address, port, timeout, onDone, cancel), 0);
    }

    std::future<int> result;
    std::function<int()> cancel;
};

TEST_F(AsyncConnect, HandsOverTheSocketAndIgnoresALateCancel) {
    const Listener listener;
    Attempt attempt(kLocal, listener.port);
    const Descriptor socket(attempt.result.get());
    ASSERT_TRUE(socket);
    EXPECT_THAT(keepAliveOf(socket.get()), ElementsAre(1, 3, 1));

    UdpPeer heirOfTheNumber;
    EXPECT_EQ(attempt.cancel(), 0);
    EXPECT_EQ(heirOfTheNumber.receive(0), "");
    say(socket, "hello");
    EXPECT_EQ(hear(listener.accept(), 5), "hello");
}

TEST_F(AsyncConnect, ReportsRefusalTimeOutAndCancel) {
    const BoundSocket closed;
    Listener stalled;
    stalled.stall();
    EXPECT_EQ(Attempt(kLocal, closed.port).result.get(), -5);
    EXPECT_EQ(Attempt(kLocal, stalled.port + 65536).result.get(), -5);
    EXPECT_THAT(support::errorsPrintedBy([&] { EXPECT_EQ(Attempt(kLocal, stalled.port, kBriefly).result.get(), -4); }),
                testing::StartsWith("select dwError = "));

    Attempt attempt(kLocal, stalled.port);
    EXPECT_EQ(attempt.cancel(), 0);
    EXPECT_EQ(attempt.result.get(), -127);
    EXPECT_EQ(asyncConnect(kLocal, closed.port, 0, nullptr, attempt.cancel), -1);
}

TEST_F(AsyncConnect, AWorkerWithoutASocketHasCalledBackWhenTheStartFails) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer needs two free descriptors to check the type of an object";
#endif
    const int lastFree = Descriptor(socket(AF_INET, SOCK_STREAM, 0)).get();
    std::atomic<int> code = 0;
    std::function<int()> cancel;
    const auto onDone = [&](int result) { code = result; };
    const DescriptorLimit onlyTheWakeSocket(lastFree + 1);
    EXPECT_EQ(asyncConnect(kLocal, 1, kPatience, onDone, cancel), -1);
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(cancel);
}

TEST_F(AsyncConnect, CancelRacesTheConnect) {
    const Listener listener;
    for (int round = 0; round < 100; ++round) {
        Attempt attempt(kLocal, listener.port);
        auto other = std::async(std::launch::async, attempt.cancel);
        EXPECT_EQ(attempt.cancel(), 0);
        EXPECT_EQ(other.get(), 0);
        const Descriptor socket(attempt.result.get());
        EXPECT_THAT(socket.get(), testing::AnyOf(testing::Ge(0), -127));
    }
}

TEST_F(Connect, ALeadingZeroIsDecimalWhereverAnAddressIsRead) {
    // Octal would make it 127.0.0.8, where nothing answers.
    const std::string padded = "127.0.0.010";
    const Listener listener("127.0.0.10");
    const in_addr_t meant = addressOf("127.0.0.10", 0).sin_addr.s_addr;

    sockaddr_in made{};
    EXPECT_EQ(makeSockaddr(padded, listener.port, made), 0);
    EXPECT_EQ(made.sin_addr.s_addr, meant);
    const Descriptor plain(socket(AF_INET, SOCK_DGRAM, 0));
    EXPECT_EQ(bindSocket(plain.get(), padded, 0), 0);
    sockaddr_in local{};
    socklen_t size = sizeof local;
    getsockname(plain.get(), reinterpret_cast<sockaddr*>(&local), &size);
    EXPECT_EQ(local.sin_addr.s_addr, meant);

    int socket = -1;
    EXPECT_EQ(connectWithTimeout(padded, listener.port, socket, kPatience, nullptr), 0);
    const Descriptor connected(socket);
    const BoundSocket own;
    EXPECT_EQ(connectOnSocket(own.socket.get(), padded, listener.port, kPatience, nullptr), 0);
    EXPECT_GE(Descriptor(Attempt(padded, listener.port).result.get()).get(), 0);

    UdpPeer peer("127.0.0.10");
    const std::jthread server([&] {
        if (peer.receive() == "request") peer.send(peer.sender, "reply");
    });
    std::string reply;
    EXPECT_EQ(udpExchange("", "request", padded, peer.port, kPatience, 1, reply), 0);
    EXPECT_EQ(reply, "reply");
}

TEST_F(UdpExchange, TakesOnlyThePeersReply) {
    UdpPeer peer;
    const std::jthread server([&] {
        EXPECT_EQ(peer.receive(), "request");
        UdpPeer().send(peer.sender, "from another port");
        UdpPeer("127.0.0.2", peer.port).send(peer.sender, "from another address");
        peer.send(peer.sender, "");
        peer.send(peer.sender, support::noise(5000));
    });
    std::string reply;
    EXPECT_EQ(udpExchange("no effect", "request", kLocal, peer.port, kPatience, 1, reply), 0);
    EXPECT_EQ(reply, support::noise(4096));
}

TEST_F(UdpExchange, SendsNineTimesBeforeItGivesUp) {
    UdpPeer peer, own;
    std::string reply = "untouched";
    EXPECT_EQ(udpExchange("", "wrapped", kLocal, peer.port + 65536, kBriefly, 1, reply), -4);
    EXPECT_EQ(udpExchangeOnSocket(own.socket.get(), "request", kLocal, peer.port, kBriefly, 0, reply), -2);
    EXPECT_EQ(reply, "untouched");
    for (int copy = 0; copy < 9; ++copy) EXPECT_EQ(peer.receive(), "request");
    EXPECT_EQ(peer.receive(0), "");
}

}  // namespace
}  // namespace net_test
