#pragma once

#include <cstdint>
#include <string>

namespace quarn {

/// One frame of RFC 6455.
class CWebSocketFrame {
public:
    enum Opcode { kContinuation = 0, kText = 1, kBinary = 2, kClose = 8, kPing = 9, kPong = 10 };
    /// RSV1 in `nRsv`.
    static constexpr std::int32_t kRsvCompressed = 4;

    CWebSocketFrame() = default;
    /// A close frame is never marked as compressed.
    CWebSocketFrame(int nOpcode, const std::string& payload, bool bCompressed, bool bFinal);
    virtual ~CWebSocketFrame() = default;

    CWebSocketFrame(const CWebSocketFrame&) = default;
    CWebSocketFrame(CWebSocketFrame&&) = default;
    CWebSocketFrame& operator=(const CWebSocketFrame&) = default;
    CWebSocketFrame& operator=(CWebSocketFrame&&) = default;

    /// These return 0. `bCompressed` only marks the frame: the payload is stored as it is.
    int init(int nOpcode, const std::string& payload, bool bCompressed, bool bFinal);
    int initText(const std::string& payload, bool bCompressed, bool bFinal);
    int initBinary(const std::string& payload, bool bCompressed, bool bFinal);
    /// These return 0, or -1 for more than the 125 bytes that such a frame may carry.
    int initClose(const std::string& payload);
    int initPing(const std::string& payload);
    int initPong(const std::string& payload);

    int getOpcode() const { return opcode; }
    std::string getPayload() const { return sPayload; }
    bool isText() const { return opcode == kText; }
    bool isBinary() const { return opcode == kBinary; }
    bool isCompressed() const { return nRsv > 0; }

    /// Reads the frame, masked or not, at the front of the data and returns its size. An incomplete one changes
    /// nothing: -1 null data or fewer than 2 bytes, or it is cut in -2 its length, -3 its masking key, -4 its payload.
    int parse(const unsigned char* pData, int nLength);
    /// The size that this frame will have once it is complete, at most INT64_MAX; or -1 to -3 as from `parse`.
    static std::int64_t announcedSize(const unsigned char* pData, int nLength);

    /// Replaces `out` by the frame, masked with a new random key if asked.
    /// Returns its size, or -1 when that is too large for an `int`.
    int serialize(std::string& out, bool bMask) const;

    void print() const;

    std::int32_t nFinal = 0;
    std::int32_t nRsv = 0;  ///< RSV1 to RSV3 as one number; RSV1 marks a compressed message.
    std::int32_t opcode = kContinuation;
    std::string sPayload;  ///< Unmasked.
};

}  // namespace quarn
