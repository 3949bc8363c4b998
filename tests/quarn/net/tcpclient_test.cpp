/*
 * Drives CTcpClientInet over real TCP and Unix-domain sockets and checks its return codes, what
 * arrives at each end, and the state the client is left in. The fixture holds one listener and one
 * client; a test connects, keeps the server's end as a descriptor and plays the peer through it.
 * Data for the receive thread goes through a callback into an Inbox, and a Gate can hold the
 * thread inside that callback while the test arranges a close, a send or a stop around it. The
 * callbacks refer to fixture members and test locals, so the thread has to end before those go.
 */
#include "quarn/net/tcpclient.h"

#include <unistd.h>

#include <condition_variable>
#include <future>

#include "quarn/net/fixtures.h"
#include "quarn/net/listen.h"
#include "support/namespaces.h"

namespace net_test {
namespace {

using namespace quarn;

/// What a receive thread has delivered.
class Inbox {
public:
    // The returned callback points back to this Inbox, which must therefore outlive the thread
    // that calls it.
    FuncOnOutput sink() {
        return [this](const char* data, int length) {
            const std::lock_guard lock(m_mutex);
            // Runs on the receive thread while take() runs on the test's, hence the lock around
            // the bytes.
            m_bytes.append(data, length);
            m_grown.notify_all();
            return length;
        };
    }

    /// Waits for `count` bytes, and takes all that there are.
    std::string take(std::size_t count) {
        std::unique_lock lock(m_mutex);
        // The condition is tested before the first wait, so take(0) returns at once. When
        // kPatience runs out there is no error either: the caller gets fewer bytes than it asked
        // for, and its own comparison fails.
        m_grown.wait_for(lock, std::chrono::milliseconds(kPatience), [&] { return m_bytes.size() >= count; });
        // Leaves an empty string behind, so the next call counts only bytes that arrive later.
        return std::exchange(m_bytes, {});
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_grown;
    std::string m_bytes;
};

/// Holds a receive thread in its callback.
struct Gate {
    // Wraps a sink so that data reaches it only after the gate has opened. The sink is copied into
    // the callback, but the semaphores are used through this Gate, which must outlive the thread.
    FuncOnOutput before(FuncOnOutput sink) {
        return [this, sink](const char* data, int length) {
            reached.post();
            opened.wait();
            // Hands the token on, so a single post by the test opens the gate for good. Without
            // it, a second chunk of data would block for ever.
            opened.post();
            return sink(data, length);
        };
    }

    CSemaphoreEx reached, opened;
};

class TcpClient : public LeakChecked {
protected:
    // The client goes first, which ends its receive thread while the Inbox and the Gate still
    // exist. The base class comes last, when the client has given up its sockets.
    void TearDown() override {
        client.close();
        listener.filler.close();
        LeakChecked::TearDown();
    }

    /// Returns the server's end.
    Descriptor connect() {
        // Client and server can share one thread here, as the kernel completes a connection to a
        // listening socket before accept() is called.
        EXPECT_EQ(client.setInetTarget(kLocal, listener.port), 0);
        EXPECT_EQ(client.connect(kPatience, ""), 0);
        return listener.accept();
    }

    /// Returns the result of the first send that does not succeed.
    int sendUntilFailure() {
        int result = 0;
        // The first send after a peer's close may still succeed, because the kernel learns of the
        // loss from the answer to it; hence the repeats. If no failure comes in time, the result
        // is still 1.
        eventually([&] { return (result = client.send("x", 1, kPatience)) != 1; });
        return result;
    }

    bool threadEnds() {
        return eventually([&] { return !client.isAutoReceive(); });
    }

    Listener listener;
    Inbox inbox;
    Gate gate;
    CSemaphoreEx lost{100};
    // Zeroed, so that five received bytes read as a terminated string.
    char buffer[16] = {};
    // Declared last and so destroyed first, while what its callbacks use is still alive.
    CTcpClientInet client;
};

TEST_F(TcpClient, KeepsItsConnectionOnlyForTheSameTarget) {
    EXPECT_EQ(client.connect(0, ""), -127);
    const Descriptor peer = connect();
    // The three refused targets must leave both the connection and the stored target alone. 65536
    // is one more than the highest port.
    EXPECT_EQ(client.setInetTarget("", 80), -1);
    EXPECT_EQ(client.setInetTarget(kLocal, 65536), -1);
    EXPECT_EQ(client.setUnixTarget(""), -1);
    EXPECT_EQ(client.setInetTarget(kLocal, listener.port), 0);
    EXPECT_TRUE(client.isConnected());

    // Only the host's text changes, but that makes it another target, so the client drops the
    // connection and the peer hears the stream end.
    EXPECT_EQ(client.setInetTarget("localhost", listener.port), 0);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(hear(peer, 1), "");
    EXPECT_EQ(client.connect(kLocal, listener.port, kPatience, ""), 0);
    // A new attempt gives up the existing connection first: after it fails, the client is
    // connected to nothing.
    EXPECT_EQ(client.connect(0, ""), -2);
    EXPECT_FALSE(client.isConnected());
    // Cut to 16 bits, this would be the listener's own port: 8080 + 65536 = 73616, which truncates
    // to 8080. The failure shows that the whole number is checked.
    EXPECT_EQ(client.connect(kLocal, listener.port + 65536, kPatience, ""), -2);
}

TEST_F(TcpClient, ConnectsToAPath) {
    EXPECT_EQ(client.connect("socket", kBriefly), -1);
    int listening = -1;
    ASSERT_EQ(unixListen("socket", &listening), 0);
    const Descriptor owner(listening);
    ASSERT_EQ(client.connect("socket", kPatience), 0);
    // The accepted descriptor is dropped at once. This takes the first connection off the queue,
    // so that the accept at the end of the test gets the second.
    acceptFrom(listening);
    // Connecting straight to a path stores no target, so the overload without one still has
    // nothing to connect to.
    EXPECT_EQ(client.connect(0, ""), -127);

    ASSERT_EQ(client.setUnixTarget("socket"), 0);
    // A zero timeout is enough for a path, while the same call to a TCP target fails with -2 in
    // the test above.
    ASSERT_EQ(client.connect(0, ""), 0);
    EXPECT_EQ(client.setUnixTarget("socket"), 0);
    EXPECT_EQ(client.send("hello", 5, kPatience), 5);
    EXPECT_EQ(hear(acceptFrom(listening), 5), "hello");
}

TEST_F(TcpClient, ReceivesUntilThePeerCloses) {
    Descriptor peer = connect();
    client.setIoTimeout(kBriefly);
    EXPECT_EQ(client.recv(nullptr, 1, 0), -1);
    // A result of 0 has two meanings, which isConnected() tells apart: here nothing came in time
    // and the connection stays; further down the peer has closed and the client closes too.
    EXPECT_EQ(client.recv(buffer, sizeof buffer, 0), 0);
    EXPECT_TRUE(client.isConnected());

    say(peer, "hello");
    // Bytes sent before the close must still be delivered: the reads give 5, then 0 for the end,
    // then -3 for a client that is no longer connected.
    peer.close();
    EXPECT_EQ(client.recv(buffer, sizeof buffer, kPatience), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(client.recv(buffer, sizeof buffer, kPatience), 0);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(client.recv(buffer, sizeof buffer, kPatience), -3);

    // A reset is reported as an error, -4, and not as the 0 of an orderly end.
    closeWithReset(connect());
    EXPECT_EQ(client.recv(buffer, sizeof buffer, kPatience), -4);
}

TEST_F(TcpClient, SendWaitsForRoomAndGivesUpOnAPeerThatDoesNotRead) {
    // 24 MiB is more than the socket buffers take while nobody reads, so the first send has to
    // stop part of the way.
    const std::string data = support::noise(24 << 20);
    const int size = static_cast<int>(data.size());
    const Descriptor peer = connect();
    EXPECT_EQ(client.send(data.data(), 0, 0), -1);
    const int sent = client.send(data.data(), size, kBriefly);
    ASSERT_GT(sent, 0);
    ASSERT_LT(sent, size);

    // The reader needs its own thread, since the send below can finish only while someone drains
    // the other end.
    auto heard = std::async(std::launch::async, [&] { return hear(peer, size); });
    // Goes on exactly where the count from the first send ended. A wrong count would lose or
    // repeat bytes at the seam, and the comparison would show it.
    EXPECT_EQ(client.send(data.data() + sent, size - sent, kPatience), size - sent);
    EXPECT_TRUE(heard.get() == data);
}

TEST_F(TcpClient, SendingToAClosedPeerClosesTheClientAndSparesTheProcess) {
    // The returned descriptor is a temporary, so the server's end closes right here.
    connect();
    // Writing to a connection that has been reset raises SIGPIPE by default, which would end the
    // test program before the next line.
    EXPECT_EQ(sendUntilFailure(), -4);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(client.send("x", 1, kPatience), -3);
}

TEST_F(TcpClient, WorksWithDescriptorsAbove1024) {
    const DescriptorLimit raised(2048);
    std::vector<Descriptor> fillers;
    // dup() takes the lowest free number, so the fillers use up those below 1100 and later sockets
    // land above 1024, the size of an fd_set. A failed dup() ends the loop early, which the
    // assertion on the peer's number catches.
    do fillers.emplace_back(dup(listener.socket.get()));
    while (fillers.back() && fillers.back().get() < 1100);

    const Descriptor peer = connect();
    ASSERT_GT(peer.get(), 1100);
    ASSERT_EQ(client.setAutoReceive(true, inbox.sink()), 0);
    EXPECT_EQ(client.send("ping", 4, kPatience), 4);
    say(peer, hear(peer, 4));
    EXPECT_EQ(inbox.take(4), "ping");
    EXPECT_EQ(client.stopAutoReceive(), 0);
}

TEST_F(TcpClient, TheThreadDeliversUntilItIsStopped) {
    const Descriptor peer = connect();
    client.setIoTimeout(kPatience);
    client.setOnConnectionLost([&] { lost.post(); });
    EXPECT_EQ(client.stopAutoReceive(), 0);
    EXPECT_EQ(client.setAutoReceive(true, nullptr), -1);
    // This callback is replaced before the peer sends anything, so all the data must reach the
    // inbox.
    ASSERT_EQ(client.setAutoReceive(true, [](const char*, int) { return -1; }), 0);
    ASSERT_EQ(client.setAutoReceive(true, inbox.sink()), 0);
    EXPECT_EQ(client.startAutoReceive(inbox.sink()), -127);
    // While the thread reads, a direct recv() is refused, as two readers would each get parts of
    // one stream.
    EXPECT_EQ(client.recv(buffer, sizeof buffer, 0), -2);

    const std::string data = support::noise(1 << 20);
    say(peer, data);
    EXPECT_TRUE(inbox.take(data.size()) == data);

    EXPECT_EQ(client.setAutoReceive(false, nullptr), 0);
    EXPECT_EQ(client.deliver("x", 1), -1);
    // Stopping the thread keeps the connection, and the next bytes are there for a direct recv().
    say(peer, "direct");
    EXPECT_EQ(client.recv(buffer, sizeof buffer, kPatience), 6);
    // A stop that was asked for is not a lost connection: the semaphore has had no post.
    EXPECT_EQ(lost.wait(0), -2);
}

TEST_F(TcpClient, AStopGetsThroughWhileDataKeepsComing) {
    const Descriptor peer = connect();
    // Each delivery makes the peer send again, so the socket hardly ever runs dry. A thread that
    // looked for the stop only when idle would not see it. The stop also has to come before `peer`
    // goes, which this callback uses.
    const auto askForMore = [&](const char*, int) {
        say(peer, "x");
        return inbox.sink()("x", 1);
    };
    ASSERT_EQ(client.setAutoReceive(true, askForMore), 0);
    say(peer, "x");
    inbox.take(10);
    EXPECT_EQ(client.stopAutoReceive(), 0);
}

TEST_F(TcpClient, AStrangersDatagramDoesNotStopTheThread) {
    if (!support::inOwnNamespaces()) return;
    const Listener inside;
    ASSERT_EQ(client.connect(kLocal, inside.port, kPatience, ""), 0);
    const Descriptor peer = inside.accept();
    ASSERT_EQ(client.setAutoReceive(true, inbox.sink()), 0);

    // Finds the port of the UDP socket that wakes the thread: from ":40312" the first character is
    // cut off, and stoi() ignores whatever follows the digits.
    const std::string wakePort = support::outputOf("ss -Hnua | grep -o ':[0-9][0-9]*'").substr(1);
    // Sent from a socket that is not the client's. The thread must go on and deliver what the peer
    // says next.
    UdpPeer().send(addressOf(kLocal, std::stoi(wakePort)), "@exit_auto_recv");
    say(peer, "still here");
    EXPECT_EQ(inbox.take(10), "still here");
}

TEST_F(TcpClient, CloseEndsTheThreadEvenWhenItCannotBeWoken) {
    if (!support::inOwnNamespaces()) return;
    int listening = -1;
    ASSERT_EQ(unixListen("socket", &listening), 0);
    const Descriptor owner(listening);
    // With so long a timeout, the thread does not leave its wait by itself during the test.
    client.setIoTimeout(INT_MAX);
    ASSERT_EQ(client.connect("socket", kPatience), 0);
    ASSERT_EQ(client.setAutoReceive(true, inbox.sink()), 0);
    // Without an address on the loopback device the wake datagram cannot be sent. The connection
    // is a Unix socket and is not affected.
    support::outputOf("ip address flush dev lo");

    EXPECT_THAT(support::errorsPrintedBy([&] { EXPECT_EQ(client.stopAutoReceive(), -2); }),
                testing::StartsWith("sendto dwError = "));
    // Closing has to end the thread without the datagram that has just failed.
    client.close();
    EXPECT_TRUE(threadEnds());
}

TEST_F(TcpClient, TheThreadReconnectsAndGoesOnButDoesNotSpin) {
    Descriptor peer = connect();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.setAutoReceive(true, inbox.sink()), 0);
    // Each round gives the connection one word and ends it; accept() then waits for the thread's
    // reconnect.
    for (const char* word : {"a", "b", "c", "d"}) {
        say(peer, word);
        peer.close();
        peer = listener.accept();
    }
    // Four reconnects in at least 500 ms make 125 ms each on average, so the thread pauses between
    // them.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    say(peer, "e");
    EXPECT_EQ(inbox.take(5), "abcde");
    EXPECT_EQ(client.send("back", 4, kPatience), 4);
    EXPECT_EQ(hear(peer, 4), "back");
}

TEST_F(TcpClient, AFailedReconnectClosesTheClientAndTheWakeSocket) {
    // Counted before the client has any socket, so the equal count at the end covers both the
    // connection and the wake socket.
    const std::size_t descriptors = support::openDescriptors();
    Descriptor peer = connect();
    client.setOnConnectionLost([&] { lost.post(); });
    ASSERT_EQ(client.setAutoReceive(true, inbox.sink()), 0);
    // Has to come before the peer closes, or the thread could reconnect in between.
    listener.refuse();
    peer.close();
    ASSERT_TRUE(threadEnds());
    // No waiting: the callback must have run by the time the thread counts as ended.
    EXPECT_EQ(lost.wait(0), 0);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(support::openDescriptors(), descriptors);
}

TEST_F(TcpClient, StopCutsAReconnectShort) {
    Descriptor peer = connect();
    client.setConnectTimeout(kPatience);
    ASSERT_EQ(client.setAutoReceive(true, inbox.sink()), 0);
    listener.stall();
    peer.close();
    // Ensures that the stop falls after the loss has been noticed, when the thread is already
    // trying to reconnect.
    ASSERT_TRUE(eventually([&] { return !client.isConnected(); }));
    EXPECT_EQ(client.stopAutoReceive(), 0);
    EXPECT_FALSE(client.isConnected());
}

TEST_F(TcpClient, ALostConnectionStaysLostAfterAResetOrWithoutReconnect) {
    client.setOnConnectionLost([&] {
        EXPECT_FALSE(client.isConnected());
        lost.post();
    });
    // The first round allows reconnecting but resets the connection; the second closes it in order
    // but forbids reconnecting. Neither may lead to a new connection.
    for (const bool reset : {true, false}) {
        client.setAutoReconnect(reset);
        Descriptor peer = connect();
        ASSERT_EQ(client.setAutoReceive(true, inbox.sink()), 0);
        if (reset) closeWithReset(std::move(peer));
        peer.close();
        EXPECT_EQ(lost.wait(kPatience), 0);
        // A listening socket is readable when a connection waits in its queue, so this shows that
        // none was tried.
        EXPECT_FALSE(isReadable(listener.socket.get(), 0));
    }
}

TEST_F(TcpClient, WithoutReconnectAFailedSendLosesNothingThatHadArrived) {
    client.setAutoReconnect(false);
    client.setOnConnectionLost([&] { lost.post(); });
    Descriptor peer = connect();
    ASSERT_EQ(client.setAutoReceive(true, gate.before(inbox.sink())), 0);
    say(peer, "first ");
    gate.reached.wait();
    // Arrives while the thread is held in its callback with the first word, so it lies unread in
    // the socket when the send fails.
    say(peer, "last");
    peer.close();

    EXPECT_EQ(sendUntilFailure(), -4);
    EXPECT_FALSE(client.isConnected());
    gate.opened.post();
    EXPECT_EQ(lost.wait(kPatience), 0);
    // Needs no wait, as the loss is reported after the last delivery.
    EXPECT_EQ(inbox.take(0), "first last");
}

TEST_F(TcpClient, AFailedSendStopsTheThread) {
    Descriptor peer = connect();
    ASSERT_EQ(client.setAutoReceive(true, gate.before(inbox.sink())), 0);
    say(peer, "x");
    gate.reached.wait();
    peer.close();
    // The failing send returns only when the thread has ended, and the thread is held at the gate.
    // Another thread must therefore open it, once the send has marked the client as unconnected.
    const std::jthread opener([&] {
        eventually([&] { return !client.isConnected(); });
        gate.opened.post();
    });
    EXPECT_EQ(sendUntilFailure(), -4);
    EXPECT_FALSE(client.isAutoReceive());
    EXPECT_FALSE(isReadable(listener.socket.get(), 0));
}

TEST_F(TcpClient, AFailedSendSparesTheConnectionThatReplacesItsOwn) {
    for (int round = 0; round < 200; ++round) {
        listener = Listener();  // A reconnect of the last round may stand in the old queue.
        // A gate stays open after its first post, so each round needs a new one.
        Gate held;
        Descriptor peer = connect();
        ASSERT_EQ(client.setAutoReceive(true, held.before(inbox.sink())), 0);
        say(peer, "x");
        held.reached.wait();
        closeWithReset(std::move(peer));
        // Its failure belongs to the old connection but may be handled after this thread has
        // connected again. It must not then close the new connection or stop the new thread.
        std::jthread sender([&] { client.send("x", 1, kPatience); });
        const std::jthread opener([&] { held.opened.post(); });
        EXPECT_EQ(client.connect(kPatience, ""), 0);
        EXPECT_EQ(client.setAutoReceive(true, inbox.sink()), 0);
        sender.join();
        EXPECT_TRUE(client.isConnected() && client.isAutoReceive()) << round;
        client.close();
    }
}

TEST_F(TcpClient, TheCallbackMayClose) {
    const Descriptor peer = connect();
    // Here the receive thread itself closes the client, so close() must not wait for that thread
    // to end.
    ASSERT_EQ(client.setAutoReceive(true, [&](const char*, int) { return client.close(); }), 0);
    say(peer, "x");
    EXPECT_EQ(hear(peer, 1), "");
    EXPECT_TRUE(threadEnds());
}

TEST_F(TcpClient, AStuckCallbackFailsTheStopButIsOutlivedByItsClient) {
    // Without a connection, a first thread ends by itself. Its end must not pass for the stuck thread's.
    auto own = std::make_unique<CTcpClientInet>();
    const std::string printed = support::printedBy([&] {
        EXPECT_EQ(own->startAutoReceive(inbox.sink()), 0);
        EXPECT_TRUE(eventually([&] { return !own->isAutoReceive(); }));
    });
    // EBADF is the error for a call on an invalid descriptor, and the thread must report it
    // exactly once.
    EXPECT_EQ(printed, "WSAGetLastError = " + std::to_string(EBADF) + "\n");
    ASSERT_EQ(own->connect(kLocal, listener.port, kPatience, ""), 0);
    const Descriptor peer = listener.accept();
    ASSERT_EQ(own->setAutoReceive(true, gate.before(inbox.sink())), 0);
    say(peer, "x");
    gate.reached.wait();
    // The old thread is held at the gate and cannot end, so it is not replaced and still counts as
    // running.
    EXPECT_EQ(own->setAutoReceive(true, inbox.sink()), -3);
    EXPECT_TRUE(own->isAutoReceive());

    const std::jthread opener([&] {
        hear(peer, 1);  // Until the destructor has given up its handshake and closed.
        gate.opened.post();
    });
    // The destructor must wait for the callback to return, as the thread still uses the client.
    // The "x" found right afterwards shows that it did.
    own.reset();
    EXPECT_EQ(inbox.take(0), "x");
}

TEST_F(TcpClient, StartStopSendAndPeerCloseRace) {
    // The remainders mix the conditions. Round 35, for example, allows reconnecting, ends in
    // order, closes from the sender and leaves the last close to the destructor.
    for (int round = 0; round < 200; ++round) {
        const Listener server;
        CTcpClientInet racer;
        racer.setAutoReconnect(round % 2);
        racer.setInetTarget(kLocal, server.port);
        ASSERT_EQ(racer.connect(kPatience, ""), 0);
        // accept() runs on this thread, before the new one starts; the descriptor then belongs to
        // the lambda.
        const std::jthread peer([&, socket = server.accept()]() mutable {
            send(socket.get(), "data", 4, MSG_NOSIGNAL);
            if (round % 3 == 0) closeWithReset(std::move(socket));
            socket.close();
        });
        const std::jthread sender([&] {
            for (int count = 0; count < 3; ++count) racer.send("x", 1, kPatience);
            if (round % 5 == 0) racer.close();
        });
        const auto echo = [&](const char* data, int length) { return racer.send(data, length, kPatience); };
        EXPECT_EQ(racer.setAutoReceive(true, echo), 0);
        EXPECT_EQ(racer.setAutoReceive(true, echo), 0);
        // Leaves the close to the destructor. The two threads are declared after the client, so
        // they are joined before it is destroyed.
        if (round % 7 == 0) continue;
        racer.close();
        EXPECT_FALSE(racer.isAutoReceive());
        EXPECT_FALSE(racer.isConnected());
    }
}

}  // namespace
}  // namespace net_test
