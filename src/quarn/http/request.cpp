// How CHttpConnector sends a request.
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/socket.h"
#include "quarn/file/file.h"
#include "quarn/file/read.h"
#include "quarn/http/httpconnector.h"
#include "quarn/text/print.h"
#include "quarn/z/zbuffer.h"
#include "quarn/z/zcompress.h"

namespace quarn {
namespace {

/// False when not all of the bytes went out.
using Sender = std::function<bool(std::string_view bytes)>;

bool sendPlain(int fd, long long size, const Sender& send) {
    const auto sendPiece = [&](const char* data, int length) {
        return send(std::string_view(data, length)) ? length : -1;
    };
    return size == 0 || readFile64(fd, kFilePieceSize, sendPiece, size) == 0;
}

bool sendGzipChunks(int fd, const Sender& send) {
    const auto sendChunk = [&](const char* data, int length) {
        // An empty chunk would end the body.
        return length == 0 || send(format("%x\r\n", length).append(data, length).append("\r\n")) ? length : -1;
    };
    CGzip gzip;
    const auto compress = [&](const char* data, int length) { return gzip.update(data, length); };
    return gzip.init(sendChunk, 0, kRawWindowBits) == 0 && readFile64(fd, kFilePieceSize, compress, 0) == 0 &&
           gzip.finish() == 0 && send("0\r\n\r\n");
}

}  // namespace

int CHttpConnector::sendWithData(int nSocket, CHttpHeader& request) const {
    if (m_sBodyData.empty()) return sendHeader(nSocket, request, {});
    std::string compressed;
    const bool gzip = m_bGzip && gzipString(m_sBodyData, compressed, kRawWindowBits) == 0;
    const std::string& body = gzip ? compressed : m_sBodyData;
    request.setHeader("Content-Length", std::to_string(body.size()));
    if (gzip) request.setHeader("Content-Encoding", "gzip");
    return sendHeader(nSocket, request, body);
}

int CHttpConnector::sendWithFile(int nSocket, CHttpHeader& request) const {
    int fd = -1;
    long long size = 0;
    if (locateFile64(m_sBodyFile, true, false, 0, SEEK_SET, &fd, nullptr, &size) < 0) return -2;
    const platform::Descriptor file(fd);

    if (m_bGzip) {
        request.setHeader("Transfer-Encoding", "chunked");
        request.setHeader("Content-Encoding", "gzip");
    } else {
        request.setHeader("Content-Length", std::to_string(size));
    }
    if (const int result = sendHeader(nSocket, request, {}); result < 0) return result;

    const auto send = [&](std::string_view bytes) { return sendAll(nSocket, bytes) > 0; };
    return (m_bGzip ? sendGzipChunks(fd, send) : sendPlain(fd, size, send)) ? 0 : -5;
}

int CHttpConnector::sendHeader(int nSocket, const CHttpHeader& request, std::string_view body) const {
    const std::int64_t sent = sendAll(nSocket, request.toString().append(body));
    if (sent == 0) return -3;
    return sent < 0 ? -2 : 0;
}

std::int64_t CHttpConnector::sendAll(int nSocket, std::string_view data) const {
    if (data.empty()) return -1;
    switch (platform::sendAll(nSocket, data, m_nTimeout).end) {
        case platform::SendEnd::Complete: return std::ssize(data);
        case platform::SendEnd::TimedOut: return 0;
        case platform::SendEnd::WaitFailed: return -3;
        case platform::SendEnd::SendFailed: break;
    }
    const int error = platform::lastSocketError();
    printError("tcp send error %d, %d(%s)\n", -1, error, std::strerror(error));
    return -4;
}

}  // namespace quarn
