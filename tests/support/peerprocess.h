#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace support {

/// Debian's interpreter, which sees the python3-* packages.
inline constexpr char kPython[] = "/usr/bin/python3";

/// A server in a process of its own, which ends with this object, or with the thread that made it.
///
/// The server listens on a free port of 127.0.0.1 and then prints that port as its first line.
class PeerProcess {
public:
    /// `command` is a program's path and its arguments. Returns once the server listens; throws when it ends first.
    explicit PeerProcess(const std::vector<std::string>& command);
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { stop(); }

    int port() const { return m_port; }
    /// Waits for the next line that the server prints, and gives it without its end. Empty when the server has ended.
    std::string readLine();
    /// Kills the server and waits for it.
    void stop();

private:
    pid_t m_pid = -1;
    std::FILE* m_output = nullptr;
    int m_port = 0;
};

}  // namespace support
