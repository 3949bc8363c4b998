#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace support {

/// The server's end of one connection. Every wait ends when the client closes or the server is destroyed; a read then
/// gives what there was.
class Connection {
public:
    Connection(int socket, int stopSignal) : m_socket(socket), m_stopSignal(stopSignal) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    std::string read(std::size_t count);
    /// Up to and including `delimiter`.
    std::string readThrough(std::string_view delimiter);
    /// All that arrives until the client closes.
    std::string readToEnd() { return read(std::string::npos); }

    /// Sends at once, without waiting for more to fill a packet. False when not all could be sent.
    bool send(std::string_view bytes);
    /// Waits until the client's system has acknowledged all that was sent, which a reset then cannot take back.
    void awaitArrival();
    /// Makes the close a reset.
    void resetOnClose();

private:
    bool receive();

    int m_socket;
    int m_stopSignal;
    std::string m_received;
};

/// A server on a free port of 127.0.0.1 that says exactly what a test wants it to. On a thread of its own it plays one
/// script for each connection, in order, and closes the connection when the script returns.
class ScriptedServer {
public:
    using Script = std::function<void(Connection&)>;

    explicit ScriptedServer(std::vector<Script> scripts);
    explicit ScriptedServer(Script script) : ScriptedServer(std::vector<Script>{std::move(script)}) {}
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;
    /// Cuts the running script's waits short and drops the scripts that no client has asked for.
    ~ScriptedServer();

    int port() const { return m_port; }
    /// Waits until every script has been played, after which the test may look at what they have stored.
    void finish();

private:
    void play(const std::vector<Script>& scripts) const;

    int m_listener;
    int m_stopSignal;
    int m_port = 0;
    std::thread m_thread;
};

}  // namespace support
