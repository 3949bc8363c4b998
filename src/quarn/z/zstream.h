// The one place that drives zlib. Not part of the public interface.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quarn/output.h"

namespace quarn::detail {

/// The size of the blocks that go into zlib and of the pieces that come out.
inline constexpr int kZPieceSize = 32768;

/// Owns a deflate or an inflate stream.
class ZStream {
public:
    enum Direction { kDeflate, kInflate };
    enum class Outcome { Done, Failed, Refused };

    explicit ZStream(Direction direction) : m_direction(direction) {}
    ZStream(const ZStream&) = delete;
    ZStream& operator=(const ZStream&) = delete;
    ~ZStream() { close(); }

    /// Starts a new stream in the place of one that is open.
    bool open(int windowBits);
    /// Makes an inflate stream that has ended take further raw deflate data, with its window kept.
    bool resumeInflating();
    /// Drops the stream, finished or not. Returns zlib's code, and 0 when none was open.
    int close();

    /// Works through `input`, and hands what comes out to `sink` in pieces that are formed in `piece` and are never
    /// empty. Input behind the end of the deflate data is ignored.
    Outcome run(std::string_view input, int flush, std::span<char> piece, const FuncOnOutput& sink);
    /// The same into a string; nothing when zlib fails, or more than `maxSize` bytes or than there is memory for come
    /// out.
    std::optional<std::string> collect(std::string_view input, int flush, int pieceSize = kZPieceSize,
                                       std::size_t maxSize = SIZE_MAX);

    bool isOpen() const { return m_bOpen; }
    /// Whether the deflate data has reached its end. The answer outlasts `close`.
    bool hasEnded() const { return m_nCode == Z_STREAM_END; }
    /// Makes `hasEnded` false until a stream that is opened next ends.
    void forgetEnd() { m_nCode = Z_OK; }
    /// Z_BUF_ERROR is no failure: it only asks for more input or more room.
    bool hasFailed() const { return m_nCode != Z_OK && m_nCode != Z_STREAM_END && m_nCode != Z_BUF_ERROR; }
    /// How many bytes of the last input lay behind the end of the deflate data.
    std::size_t unreadSize() const { return m_stream.avail_in; }
    /// What zlib answered last.
    int code() const { return m_nCode; }

private:
    Direction m_direction;
    z_stream m_stream{};
    bool m_bOpen = false;
    int m_nCode = Z_OK;
};

}  // namespace quarn::detail
