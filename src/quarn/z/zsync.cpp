/*
 * Converts one message per call through a zlib stream that stays open between calls, so that a
 * message can draw on the window the earlier ones left. Both classes lead into the same helper,
 * which collects the whole result first and moves it into the caller's string last. Messages must
 * therefore be inflated in the order in which they were deflated, without gaps.
 */
#include "quarn/z/zsync.h"

#include <utility>

#include "quarn/text/bytes.h"

namespace quarn {
namespace {

constexpr int kSmallestWindowBits = -9;
constexpr int kPieceSize = 65536;
constexpr std::size_t kMarkerSize = 4;

int fitWindowBits(int bits) { return bits >= kRawWindowBits && bits <= kSmallestWindowBits ? bits : kRawWindowBits; }

/// Runs one message through `stream`, and drops `tailSize` bytes from the end of the result.
int convertMessage(detail::ZStream& stream, int windowBits, std::string_view message, std::string& out,
                   std::size_t tailSize, std::size_t maxSize = SIZE_MAX) {
    if (message.empty()) return -1;
    if (!stream.isOpen() && !stream.open(windowBits)) return -2;

    // A sender may put a final block anywhere in a message, and still refer back to it afterwards.
    std::string result;
    do {
        // An end left by the previous message also leads here, since the loop may stop with the
        // stream still ended. A deflate stream never resumes: a sync flush does not end it.
        if (stream.hasEnded() && !stream.resumeInflating()) return -3;
        const auto part = stream.collect(message, Z_SYNC_FLUSH, kPieceSize, maxSize - result.size());
        if (!part) return stream.hasFailed() ? -3 : -4;
        result += *part;
        // The unread count is measured from the end: if the final block ends after 3 of 10 bytes,
        // 7 are unread and `substr(3)` goes on with them.
        message = message.substr(message.size() - stream.unreadSize());
    } while (stream.hasEnded() && message.size() > kMarkerSize);

    if (result.size() < tailSize) return -4;
    result.resize(result.size() - tailSize);
    out = std::move(result);
    return 0;
}

}  // namespace

CSyncDeflater::CSyncDeflater(int windowBits) : m_nWindowBits(fitWindowBits(windowBits)) {}

int CSyncDeflater::init() { return m_zstream.open(m_nWindowBits) ? 0 : -1; }

int CSyncDeflater::deflate(const void* data, int length, std::string& out, bool stripTail) {
    return convertMessage(m_zstream, m_nWindowBits, viewOf(data, length), out, stripTail ? kMarkerSize : 0);
}

int CSyncDeflater::deflate(const std::string& in, std::string& out, bool stripTail) {
    return convertMessage(m_zstream, m_nWindowBits, in, out, stripTail ? kMarkerSize : 0);
}

CSyncInflater::CSyncInflater(int windowBits) : m_nWindowBits(fitWindowBits(windowBits)) {}

int CSyncInflater::init() { return m_zstream.open(m_nWindowBits) ? 0 : -1; }

int CSyncInflater::inflate(const void* data, int length, std::string& out) {
    return convertMessage(m_zstream, m_nWindowBits, viewOf(data, length), out, 0);
}

int CSyncInflater::inflate(const std::string& in, std::string& out, std::size_t maxSize) {
    return convertMessage(m_zstream, m_nWindowBits, in, out, 0, maxSize);
}

}  // namespace quarn
