#include <atomic>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "quarn/async/semaphore.h"
#include "quarn/net/connect.h"
#include "quarn/net/endpoint.h"
#include "quarn/net/wakesocket.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

constexpr int kStartTimeoutMs = 3000;
constexpr char kCancelWord[] = "hi";

/// Shared, because the caller may have given up waiting by the time that the worker posts.
struct Start {
    CSemaphoreEx settled{1};
    std::atomic<bool> hasBegun = false;
};

struct ConnectWorker {
    std::optional<platform::Endpoint> peer;
    int timeout = 0;
    std::function<void(int)> funcOnDone;
    std::shared_ptr<const detail::WakeSocket> wake;
    std::shared_ptr<Start> start;

    void operator()() {
        const int result = connect();
        wake.reset();
        funcOnDone(result);
        if (!start->hasBegun) start->settled.post();
    }

    int connect() const {
        platform::Descriptor socket = platform::openSocket(platform::SocketKind::Tcp);
        if (!socket) return -1;
        if (setNonBlocking(socket.get(), true) < 0) return -2;
        if (peer) platform::startConnect(socket.get(), *peer);
        start->hasBegun = true;
        start->settled.post();
        if (!peer) return -5;

        const detail::Awaited awaited =
            detail::await({socket.get(), platform::Direction::Send}, platform::Deadline::in(timeout), wake.get());
        if (awaited == detail::Awaited::Woken) return -127;
        if (awaited != detail::Awaited::Ready) {
            printError("select dwError = %ld\n", platform::lastSocketError());
            return -4;
        }
        if (platform::hasNoPeer(socket.get())) return -5;
        if (setKeepAlive(socket.get(), kRelaxedKeepAlive) < 0) {
            printError("set keep alive error\n");
            return -6;
        }
        return socket.release();
    }
};

}  // namespace

int asyncConnect(const std::string& sAddress, int nPort, int nTimeout, std::function<void(int)> funcOnDone,
                 std::function<int()>& funcCancel) {
    if (!funcOnDone) return -1;
    auto wake = detail::WakeSocket::open();
    if (!wake) return -1;
    const auto cancel = [weakWake = std::weak_ptr(wake)] {
        const auto held = weakWake.lock();
        return held ? held->wake(kCancelWord) : 0;
    };

    const auto start = std::make_shared<Start>();
    try {
        std::thread(ConnectWorker{detail::inetEndpoint(sAddress, nPort),
                                  nTimeout > 0 ? nTimeout : kDefaultConnectTimeout, std::move(funcOnDone),
                                  std::move(wake), start})
            .detach();
    } catch (const std::system_error&) {
        return -1;
    }
    if (start->settled.wait(kStartTimeoutMs) < 0 || !start->hasBegun) {
        cancel();
        return -1;
    }
    funcCancel = cancel;
    return 0;
}

}  // namespace quarn
