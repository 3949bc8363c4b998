#include "quarn/websocket/websocketframe.h"

#include <algorithm>
#include <array>
#include <climits>
#include <span>

#include "quarn/text/bytes.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

constexpr std::size_t kMaxControlPayload = 125;

// The second byte of a frame.
constexpr unsigned char kMaskBit = 0x80;
constexpr unsigned char kLengthBits = 0x7F;
constexpr unsigned char kLength16Follows = 126;
constexpr unsigned char kLength64Follows = 127;

constexpr int kKeySize = 4;
constexpr int kMaxHeaderSize = 2 + 8 + kKeySize;
using MaskingKey = std::array<char, kKeySize>;

struct Header {
    int nSize = 2;
    std::uint64_t nPayloadSize = 0;
    MaskingKey key{};  ///< Zeros, which change nothing, when the frame is not masked.
};

/// Returns 0, or the code of `parse` for a header that is cut.
int readHeader(const unsigned char* pData, int nLength, Header& header) {
    if (pData == nullptr || nLength < header.nSize) return -1;

    header.nPayloadSize = pData[1] & kLengthBits;
    if (header.nPayloadSize >= kLength16Follows) {
        const bool bShort = header.nPayloadSize == kLength16Follows;
        header.nSize += bShort ? 2 : 8;
        if (nLength < header.nSize) return -2;
        header.nPayloadSize =
            bShort ? loadBigEndian<std::uint16_t>(pData + 2) : loadBigEndian<std::uint64_t>(pData + 2);
    }
    if ((pData[1] & kMaskBit) != 0) {
        if (nLength < header.nSize + kKeySize) return -3;
        std::copy_n(pData + header.nSize, kKeySize, header.key.begin());
        header.nSize += kKeySize;
    }
    return 0;
}

void appendLength(std::string& out, std::size_t nSize, unsigned char maskBit) {
    if (nSize < kLength16Follows) {
        out += static_cast<char>(maskBit | nSize);
    } else if (nSize <= UINT16_MAX) {
        out += static_cast<char>(maskBit | kLength16Follows);
        appendBigEndian(static_cast<std::uint16_t>(nSize), out);
    } else {
        out += static_cast<char>(maskBit | kLength64Follows);
        appendBigEndian(static_cast<std::uint64_t>(nSize), out);
    }
}

/// Masks, and unmasks.
void applyMask(std::span<char> bytes, MaskingKey key) {
    if (key == MaskingKey{}) return;
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] ^= key[at % kKeySize];
}

}  // namespace

CWebSocketFrame::CWebSocketFrame(int nOpcode, const std::string& payload, bool bCompressed, bool bFinal)
    : nFinal(bFinal ? 1 : 0),
      nRsv(bCompressed && nOpcode != kClose ? kRsvCompressed : 0),
      opcode(nOpcode),
      sPayload(payload) {}

int CWebSocketFrame::init(int nOpcode, const std::string& payload, bool bCompressed, bool bFinal) {
    *this = CWebSocketFrame(nOpcode, payload, bCompressed, bFinal);
    return 0;
}

int CWebSocketFrame::initText(const std::string& payload, bool bCompressed, bool bFinal) {
    return init(kText, payload, bCompressed, bFinal);
}

int CWebSocketFrame::initBinary(const std::string& payload, bool bCompressed, bool bFinal) {
    return init(kBinary, payload, bCompressed, bFinal);
}

int CWebSocketFrame::initClose(const std::string& payload) {
    return payload.size() > kMaxControlPayload ? -1 : init(kClose, payload, false, true);
}

int CWebSocketFrame::initPing(const std::string& payload) {
    return payload.size() > kMaxControlPayload ? -1 : init(kPing, payload, false, true);
}

int CWebSocketFrame::initPong(const std::string& payload) {
    return payload.size() > kMaxControlPayload ? -1 : init(kPong, payload, false, true);
}

int CWebSocketFrame::parse(const unsigned char* pData, int nLength) {
    Header header;
    if (const int nResult = readHeader(pData, nLength, header); nResult < 0) return nResult;
    if (header.nPayloadSize > static_cast<std::uint64_t>(nLength - header.nSize)) return -4;

    nFinal = pData[0] >> 7;
    nRsv = pData[0] >> 4 & 0x07;
    opcode = pData[0] & 0x0F;
    sPayload.assign(reinterpret_cast<const char*>(pData) + header.nSize, header.nPayloadSize);
    applyMask(sPayload, header.key);
    return header.nSize + static_cast<int>(header.nPayloadSize);
}

std::int64_t CWebSocketFrame::announcedSize(const unsigned char* pData, int nLength) {
    Header header;
    if (const int nResult = readHeader(pData, nLength, header); nResult < 0) return nResult;
    const std::uint64_t nPayloadSize = std::min<std::uint64_t>(header.nPayloadSize, INT64_MAX - header.nSize);
    return header.nSize + static_cast<std::int64_t>(nPayloadSize);
}

int CWebSocketFrame::serialize(std::string& out, bool bMask) const {
    out.clear();
    if (sPayload.size() > INT_MAX - kMaxHeaderSize) return -1;
    out.reserve(kMaxHeaderSize + sPayload.size());

    out += static_cast<char>((nFinal & 0x01) << 7 | (nRsv & 0x07) << 4 | (opcode & 0x0F));
    appendLength(out, sPayload.size(), bMask ? kMaskBit : 0);
    MaskingKey key{};
    if (bMask) {
        randomBytes(key.data(), kKeySize);
        out.append(key.data(), kKeySize);
    }
    out += sPayload;
    applyMask(std::span(out).last(sPayload.size()), key);
    return static_cast<int>(out.size());
}

void CWebSocketFrame::print() const {
    quarn::print("|-- <------------------\n|-- nFinal = %d\n|-- nRsv = %d\n|-- opcode = %d\n", nFinal, nRsv, opcode);
    if (isCompressed() && isText()) {
        quarn::print("|-- payload: %s\n", sPayload.c_str());
    } else {
        printBufferTrace("quarn/websocket/websocketframe", "quarn::CWebSocketFrame::print", "sPayload.data()",
                         sPayload);
    }
    quarn::print("|-- ------------------>\n");
}

}  // namespace quarn
