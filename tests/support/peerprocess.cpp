/*
 * Starts a program with its standard output on a pipe, and takes the first line as the port it
 * listens on. Later lines come through readLine, from the same stream, until stop kills the
 * process and closes it.
 */
#include "support/peerprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace support {

PeerProcess::PeerProcess(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) < 0) throw std::system_error(errno, std::generic_category(), "pipe");
    m_pid = fork();
    if (m_pid == 0) {
        // A test that crashes leaves no server behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The copy is not close-on-exec, so the program keeps its output while both ends of the
        // pipe close at execv.
        dup2(ends[1], STDOUT_FILENO);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    // Otherwise readLine would never meet the end of the stream after the server has died.
    close(ends[1]);
    m_output = fdopen(ends[0], "r");

    m_port = std::atoi(readLine().c_str());
    if (m_port > 0) return;
    // A constructor that throws gets no destructor call, so the child is ended here. An early end
    // gives an empty line, which atoi turns into 0.
    stop();
    throw std::runtime_error("no port from " + command.back());
}

std::string PeerProcess::readLine() {
    std::string line;
    for (int unit = 0; m_output && (unit = std::fgetc(m_output)) != EOF && unit != '\n';)
        line += static_cast<char>(unit);
    return line;
}

void PeerProcess::stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        waitpid(std::exchange(m_pid, -1), nullptr, 0);
    }
    if (m_output) std::fclose(std::exchange(m_output, nullptr));
}

}  // namespace support
