// How CHttpConnector reads a response.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "platform/socket.h"
#include "quarn/http/fields.h"
#include "quarn/http/httpconnector.h"
#include "quarn/text/numbers.h"
#include "quarn/text/print.h"
#include "quarn/text/scan.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

constexpr int kReceiveTimeout = 6000;
constexpr std::string_view kLineEnd = "\r\n";

/// The number of bytes, 0 when the peer has closed, -1 when receiving failed; none when nothing came in time.
std::optional<int> receive(int socket, char* buffer, int size) {
    const auto deadline = platform::Deadline::in(kReceiveTimeout);
    do {
        const int count = platform::receiveSome(socket, buffer, size);
        if (count >= 0 || !platform::wouldBlock()) return count;
    } while (platform::waitReadable(socket, deadline) == platform::WaitResult::Ready);
    return std::nullopt;
}

/// What follows the digits is an extension.
std::optional<std::int32_t> chunkSizeOf(std::string_view line) {
    const std::string_view digits = detail::takeWhile(line, [](char unit) { return isHex(unit); });
    std::int32_t size = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), size, 16).ec != std::errc()) return std::nullopt;
    return size;
}

/// The failure of a header that ends with the connection, or that does not fit the buffer.
int headerCutShort() {
    printError("server closed gracefully\n");
    return -5;
}

/// An interim reply only tells that the final one is coming. A switch of protocols is final.
bool isInterim(const CHttpHeader& response) {
    const int status = detail::statusOf(response);
    return !response.isRequest() && status / 100 == 1 && status != detail::kStatusSwitchingProtocols;
}

}  // namespace

void CHttpConnector::dropBuffered(std::size_t nCount) {
    m_nBufferedAt += static_cast<std::int32_t>(nCount);
    m_nBuffered -= static_cast<std::int32_t>(nCount);
}

std::optional<int> CHttpConnector::fillBuffer(int nSocket) {
    if (m_nBuffered == m_nBufferSize) return 0;
    std::memmove(m_pBuffer.get(), buffered().data(), m_nBuffered);
    m_nBufferedAt = 0;
    const auto count = receive(nSocket, &m_pBuffer[m_nBuffered], m_nBufferSize - m_nBuffered);
    if (count > 0) m_nBuffered += *count;
    return count;
}

int CHttpConnector::receiveHeader(int nSocket, CHttpHeader& response) {
    std::size_t length = 0;
    while ((length = buffered().find(detail::kHeaderEnd)) == std::string_view::npos) {
        const auto count = fillBuffer(nSocket);
        if (!count) return -4;
        if (*count < 0) return -6;
        if (*count == 0) return headerCutShort();
    }
    const std::string text(buffered().substr(0, length));
    const std::size_t size = length + detail::kHeaderEnd.size();
    dropBuffered(size);
    if (const int result = response.parse(text); result < 0) {
        print("load responseHeader error %d:\n%s\n\n", result, text);
        return -7;
    }
    return static_cast<int>(size);
}

int CHttpConnector::receiveFinalHeader(int nSocket, CHttpHeader& response) {
    dropBuffered(m_nBuffered);
    // A server that never stops sending them would hold the request for ever.
    int interimSize = 0;
    while (true) {
        const int size = receiveHeader(nSocket, response);
        if (size < 0) return size;
        if (!isInterim(response)) return 0;
        interimSize += size;
        if (interimSize > m_nBufferSize) return headerCutShort();
    }
}

int CHttpConnector::readFraming(const CHttpHeader& response) {
    m_bChunked = equalsIgnoreCase(detail::fieldValue(response, "Transfer-Encoding"), "chunked");
    m_nChunkSize = -1;
    m_nContentLength = detail::contentLength(response).value_or(-1);
    m_nReceived = 0;
    return m_bChunked || m_nContentLength >= 0 ? 0 : -8;
}

int CHttpConnector::checkStatus(const CHttpHeader& response) const {
    if (response.isRequest()) return -11;
    const int status = detail::statusOf(response);
    if (!m_bRange) return status == detail::kStatusOk ? 0 : -13;
    if (status != detail::kStatusPartialContent) return -12;
    const std::string part = detail::fieldValue(response, "Content-Range");
    return part.empty() || detail::firstByteOf(part) == m_nRangeStart ? 0 : -12;
}

int CHttpConnector::read(char* pBuffer, int nSize) {
    if (!m_nSocket || !pBuffer || nSize <= 0) return -1;
    return m_bChunked ? readChunked(pBuffer, nSize) : readSized(pBuffer, nSize);
}

int CHttpConnector::readSized(char* pBuffer, int nSize) {
    if (m_nContentLength < 0) return -2;
    const auto wanted = static_cast<int>(std::min<std::int64_t>(nSize, m_nContentLength - m_nReceived));
    if (wanted == 0) return 0;

    std::optional<int> count;
    if (m_nBuffered > 0) {
        count = buffered().copy(pBuffer, wanted);
        dropBuffered(*count);
    } else {
        count = receive(m_nSocket.get(), pBuffer, wanted);
    }
    if (!count) return -3;
    if (*count <= 0) {
        print("http client recv error %d\n", *count);
        return -4;
    }
    m_nReceived += *count;
    return *count;
}

int CHttpConnector::readChunked(char* pBuffer, int nSize) {
    if (m_nChunkSize < 0) {
        if (const int result = beginChunk(); result < 0) return result;
    }
    if (m_nChunkSize == 0) return 0;

    // Two bytes always stay behind, so that a chunk's line end is there when its last byte is handed out.
    constexpr int kHeldBack = kLineEnd.size();
    while (m_nBuffered <= kHeldBack) {
        if (const int result = receiveChunkData(); result < 0) return result;
    }
    const int count = std::min({m_nChunkSize - m_nChunkRead, m_nBuffered - kHeldBack, nSize});
    const bool completes = m_nChunkRead + count == m_nChunkSize;
    if (completes && buffered().substr(count, kHeldBack) != kLineEnd) return -5;
    dropBuffered(buffered().copy(pBuffer, count));
    m_nChunkRead += count;
    if (completes) {
        dropBuffered(kHeldBack);
        m_nChunkSize = -1;
    }
    return count;
}

int CHttpConnector::beginChunk() {
    std::size_t length = 0;
    while ((length = buffered().find(kLineEnd)) == std::string_view::npos) {
        if (const int result = receiveChunkData(); result < 0) return result;
    }
    const auto size = chunkSizeOf(buffered().substr(0, length));
    if (!size) return -5;
    dropBuffered(length + kLineEnd.size());
    m_nChunkSize = *size;
    m_nChunkRead = 0;
    return 0;
}

int CHttpConnector::receiveChunkData() {
    const auto count = fillBuffer(m_nSocket.get());
    if (!count) return -3;
    if (*count > 0) return 0;
    printError("tcp recv error %d,%d\n", *count, *count < 0 ? platform::lastSocketError() : 0);
    return -4;
}

}  // namespace quarn
