#include "quarn/z/zstream.h"

#include <limits>
#include <memory>
#include <new>

namespace quarn::detail {
namespace {

constexpr int kMemoryLevel = 4;

}  // namespace

bool ZStream::open(int windowBits) {
    close();
    m_stream = {};
    m_nCode = m_direction == kInflate ? inflateInit2(&m_stream, windowBits)
                                      : deflateInit2(&m_stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits,
                                                     kMemoryLevel, Z_DEFAULT_STRATEGY);
    m_bOpen = m_nCode == Z_OK;
    return m_bOpen;
}

bool ZStream::resumeInflating() {
    // Copying the window out and in would cost 64 KiB for each final block, which takes a sender two bytes.
    m_nCode = inflateResetKeep(&m_stream);
    return m_nCode == Z_OK;
}

int ZStream::close() {
    if (!m_bOpen) return Z_OK;
    const int code = m_direction == kInflate ? inflateEnd(&m_stream) : deflateEnd(&m_stream);
    // Z_DATA_ERROR only remarks that the stream was unfinished; it has been released all the same.
    if (code != Z_OK && code != Z_DATA_ERROR) return code;
    m_bOpen = false;
    return Z_OK;
}

ZStream::Outcome ZStream::run(std::string_view input, int flush, std::span<char> piece, const FuncOnOutput& sink) {
    if (input.size() > std::numeric_limits<uInt>::max()) {
        m_nCode = Z_STREAM_ERROR;
        return Outcome::Failed;
    }
    m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    m_stream.avail_in = static_cast<uInt>(input.size());
    do {
        m_stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        m_stream.avail_out = static_cast<uInt>(piece.size());
        m_nCode = m_direction == kInflate ? inflate(&m_stream, flush) : deflate(&m_stream, flush);
        if (hasFailed()) return Outcome::Failed;
        const int produced = static_cast<int>(piece.size() - m_stream.avail_out);
        if (produced > 0 && sink(piece.data(), produced) < 0) return Outcome::Refused;
    } while (m_stream.avail_out == 0 && !hasEnded());
    return Outcome::Done;
}

std::optional<std::string> ZStream::collect(std::string_view input, int flush, int pieceSize, std::size_t maxSize) {
    std::string output;
    const auto append = [&](const char* data, int length) {
        if (output.size() + length > maxSize) return -1;
        // A few input bytes can stand for far more output than there is memory for.
        try {
            output.append(data, length);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        return length;
    };
    const auto piece = std::make_unique_for_overwrite<char[]>(pieceSize);
    if (run(input, flush, std::span(piece.get(), pieceSize), append) != Outcome::Done) return std::nullopt;
    return output;
}

}  // namespace quarn::detail
