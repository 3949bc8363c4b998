#include "quarn/net/listen.h"

#include "platform/folder.h"
#include "quarn/file/narrowpath.h"
#include "quarn/net/socket.h"

namespace quarn {
namespace {

constexpr int kBacklog = 5;

}  // namespace

int tcpListen(int nPort, int* pSocket, int* pLocalPort) {
    if (!pSocket) return -1;
    platform::Descriptor socket = platform::openSocket(platform::SocketKind::Tcp);
    if (!socket) return -2;
    if (setReuseAddr(socket.get(), true) < 0) return -3;
    if (bindSocket(socket.get(), "", nPort) < 0) return -4;
    if (!platform::startListening(socket.get(), kBacklog)) return -5;
    if (pLocalPort) *pLocalPort = getLocalPort(socket.get());
    *pSocket = socket.release();
    return 0;
}

int unixListen(const std::string& sPath, int* pSocket) {
    if (!pSocket) return -1;
    const std::wstring path = detail::widePath(sPath);
    const auto address = platform::makeUnixEndpoint(path);
    if (!address) return -5;
    if (!platform::makeParentFolders(path)) return -3;
    if (!platform::removeSocketFile(*address)) return -2;

    platform::Descriptor socket = platform::openSocket(platform::SocketKind::Unix);
    if (!socket) return -4;
    if (!platform::bindTo(socket.get(), *address)) return -5;
    if (!platform::startListening(socket.get(), kBacklog)) return -6;
    *pSocket = socket.release();
    return 0;
}

}  // namespace quarn
