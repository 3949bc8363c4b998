// The servers that the HTTP tests talk to.
#pragma once

#include <string>
#include <vector>

#include "support/peerprocess.h"
#include "support/scriptedserver.h"
#include "support/support.h"

namespace quarn {

inline std::string urlOf(int port, const std::string& target = "/") {
    return "http://127.0.0.1:" + std::to_string(port) + target;
}

/// A reply with a Content-Length. Each of `fields` ends with CR LF.
inline std::string replyWith(const std::string& body, const std::string& fields = "", int status = 200) {
    return "HTTP/1.1 " + std::to_string(status) + " -\r\n" + fields + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

/// Answers each request with the next of the given texts, and closes.
class CannedServer {
public:
    explicit CannedServer(const std::vector<std::string>& replies) : m_server(scriptsFor(replies)) {}

    int port() const { return m_server.port(); }
    std::string url(const std::string& target = "/") const { return urlOf(port(), target); }

    /// Waits until every reply was asked for.
    const std::vector<std::string>& requests() {
        m_server.finish();
        return m_requests;
    }

private:
    std::vector<support::ScriptedServer::Script> scriptsFor(const std::vector<std::string>& replies) {
        std::vector<support::ScriptedServer::Script> scripts;
        for (const std::string& reply : replies) {
            scripts.emplace_back([this, reply](support::Connection& client) {
                std::string request = client.readThrough("\r\n\r\n");
                if (const std::size_t at = request.find("Content-Length: "); at != std::string::npos) {
                    request += client.read(std::stoul(request.substr(request.find(' ', at))));
                }
                m_requests.push_back(request);
                client.send(reply);
            });
        }
        return scripts;
    }

    std::vector<std::string> m_requests;
    support::ScriptedServer m_server;
};

/// Runs server.py on the test's folder.
class WithAiohttp : public support::InTempFolder {
protected:
    std::string url(const std::string& target) const { return urlOf(m_server.port(), target); }

private:
    support::PeerProcess m_server{{support::kPython, VARNELT_SOURCE_DIR "/tests/quarn/http/server.py", folder()}};
};

}  // namespace quarn
