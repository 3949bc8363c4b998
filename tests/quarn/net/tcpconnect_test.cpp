/*
 * Checks CTcpConnect, which owns one connected socket, and the functions that connect it to a TCP
 * port or a Unix path. The fixture connects it to a listener and keeps the server's end, through
 * which a test sends, closes or resets. The results tell apart a timeout, an orderly end, a reset
 * and a connection already closed. Closing from a second thread must also end a receive that has
 * no time limit.
 */
#include "quarn/net/tcpconnect.h"

#include <future>

#include "quarn/net/fixtures.h"
#include "quarn/net/listen.h"

namespace net_test {
namespace {

using namespace quarn;
using testing::AnyOf;
using testing::ElementsAre;

class TcpConnect : public LeakChecked {
protected:
    void TearDown() override {
        connection.close();
        LeakChecked::TearDown();
    }

    /// Returns the server's end.
    Descriptor connect() {
        EXPECT_EQ(connectWithTimeout(kLocal, listener.port, connection, kPatience, nullptr), 0);
        // Only the number is copied, for checks on the socket itself; the connection still owns
        // and closes it.
        EXPECT_EQ(connection.getSocket(socket), 0);
        return listener.accept();
    }

    int receive(int timeout) { return connection.recv(buffer.data(), static_cast<int>(buffer.size()), timeout); }

    Listener listener;
    CTcpConnect connection;
    int socket = -1;
    std::string buffer = std::string(100000, '\0');
};

TEST_F(TcpConnect, WithoutAPeerItIsClosed) {
    // Bound but not listening: the port is taken, so no other program can answer there, and
    // connecting to it is refused.
    const BoundSocket refusing;
    EXPECT_EQ(connectWithTimeout(kLocal, refusing.port, connection, kPatience, nullptr), -1);
    EXPECT_EQ(unixConnectWithTimeout(".", connection, kPatience), -20);
    EXPECT_TRUE(connection.isClosed());
    EXPECT_EQ(connection.getSocket(socket), -1);
    EXPECT_EQ(receive(0), -1);
    EXPECT_EQ(connection.send("x"), -1);
    EXPECT_EQ(connection.setKeepAlive({}), -1);
    // An open descriptor is not enough: a socket that was never connected counts as closed.
    EXPECT_TRUE(CTcpConnect(::socket(AF_INET, SOCK_STREAM, 0)).isClosed());
}

TEST_F(TcpConnect, AttachAndInitCloseOnlyAnotherSocket) {
    const Descriptor peer = connect();
    EXPECT_EQ(connection.attach(-5), -1);
    // Attaching the socket it already holds must not close it, or the send below would fail.
    EXPECT_EQ(connection.attach(socket), 0);
    EXPECT_FALSE(connection.isClosed());
    EXPECT_EQ(connection.send("old"), 3);

    int listening = -1;
    ASSERT_EQ(unixListen("socket", &listening), 0);
    const Descriptor owner(listening);
    // A new connection replaces the old socket and closes it, so the old peer hears "old" and then
    // the end, well before 100 bytes.
    ASSERT_EQ(unixConnectWithTimeout("socket", connection, kPatience), 0);
    EXPECT_EQ(connection.send("new"), 3);
    EXPECT_EQ(hear(peer, 100), "old");
    EXPECT_EQ(connection.init(-1), 0);
    EXPECT_EQ(hear(acceptFrom(listening), 100), "new");
}

TEST_F(TcpConnect, ReceivesAtMost8192BytesAndClosesWithThePeer) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    connection.attach(ends[0]);
    EXPECT_EQ(receive(kBriefly), 0);
    // The temporary descriptor closes this end once the 10000 bytes are written. The reads then
    // give 8192, the remaining 1808, 0 for the end, and -1 because that end closed the connection.
    say(Descriptor(ends[1]), support::noise(10000));
    EXPECT_EQ(receive(0), 8192);
    EXPECT_TRUE(buffer.starts_with(support::noise(8192)));
    EXPECT_EQ(receive(0), 10000 - 8192);
    EXPECT_EQ(receive(0), 0);
    EXPECT_EQ(receive(0), -1);
}

TEST_F(TcpConnect, SendsWhatFitsAndReportsAResetAsAnError) {
    const Descriptor deaf = connect();
    // The peer does not read, so the buffers fill up and the send returns a partial count instead
    // of waiting.
    EXPECT_THAT(connection.send(std::string(24 << 20, 'x')), testing::AllOf(testing::Gt(0), testing::Lt(24 << 20)));

    closeWithReset(connect());
    EXPECT_EQ(receive(0), -3);
    EXPECT_EQ(connection.send("x"), -3);
}

TEST_F(TcpConnect, KeepAliveCountsInSeconds) {
    const Descriptor peer = connect();
    EXPECT_EQ(connection.setKeepAlive({1, 0, 1, 1}), -2);
    EXPECT_EQ(connection.setKeepAlive({1, 1, 0, 1}), -3);
    EXPECT_EQ(connection.setKeepAlive({1, 1, 1, 0}), -4);
    EXPECT_EQ(connection.setKeepAlive({1, 60, 20, 4}), 0);
    EXPECT_EQ(optionOf(socket, IPPROTO_TCP, TCP_KEEPCNT), 4);
    // Switching it off ignores the times that come with it: the 60 and 20 set before remain.
    EXPECT_EQ(connection.setKeepAlive({0, 5, 5, 5}), 0);
    EXPECT_THAT(keepAliveOf(socket), ElementsAre(0, 60, 20));
}

TEST_F(TcpConnect, CloseOnAnotherThreadEndsAnEndlessWait) {
    for (int round = 0; round < 100; ++round) {
        const Descriptor peer = connect();
        std::promise<void> started;
        auto result = std::async(std::launch::async, [&] {
            // Signalled just before the receive, so the close may come before it, which gives -1
            // as for a closed connection, or during its wait, which gives -2.
            started.set_value();
            return receive(0);
        });
        started.get_future().wait();
        connection.close();
        EXPECT_THAT(result.get(), AnyOf(-1, -2));
    }
}

}  // namespace
}  // namespace net_test
