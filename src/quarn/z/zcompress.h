#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "quarn/output.h"
#include "quarn/z/zformat.h"
#include "quarn/z/zstream.h"

namespace quarn {

/// Compresses the bytes pushed into it, in blocks of 32768, and hands on the stream in pieces of at most that size.
/// Any result of the callback that is not negative counts as all taken. A failed `update` or `finish` spends the
/// stream, whose output then lacks bytes: later calls fail as if not initialised, until `init` starts another. One
/// thread at a time.
class CZCompress {
public:
    /// `format` is a `ZFormat`.
    explicit CZCompress(int format);
    virtual ~CZCompress() = default;

    /// Starts a stream and writes its header. `mtime` is the time in a gzip header; 0 means now.
    /// Returns 0, -1 no callback, -2 an invalid format, -3 unfit window bits or no memory, -4 the zlib header was
    /// refused, -5 the gzip header was.
    int init(FuncOnOutput funcOnOutput, int mtime, int windowBits);

    /// Returns `length`, -1 null data or a length below 1, -2 not initialised, -3 compressing or the callback failed.
    int update(const char* data, int length);

    /// Writes the rest and the trailer, and ends the stream.
    /// Returns 0, -1 not initialised, -2 the last block failed, -3 the zlib trailer was refused, -4 the gzip trailer
    /// was, or the stream could not be ended.
    int finish();

    /// Drops the stream without a trailer. Returns 0, or zlib's code minus 100.
    int end();

private:
    static constexpr int m_nBlockSize = detail::kZPieceSize;

    /// Returns 0, -1 not initialised, -2 zlib failed, -3 the callback refused.
    int deflateBlock(int flush);
    /// Marks the stream failed, and returns `code`.
    int spend(int code);

    const ZFormat m_nFormat;
    detail::ZStream m_zstream{detail::ZStream::kDeflate};
    std::atomic<bool> m_bInited = false;
    std::uint32_t m_nAdler = 1;
    std::uint32_t m_nCrc = 0;
    int m_nBuffered = 0;
    std::uint32_t m_nTotalIn = 0;  ///< Modulo 2^32, as gzip stores it.
    std::unique_ptr<char[]> m_pInBuf;
    std::unique_ptr<char[]> m_pOutBuf;
    FuncOnOutput m_funcOnOutput;
};

class CGzip : public CZCompress {
public:
    CGzip() : CZCompress(kZFormatGzip) {}
};

}  // namespace quarn
