#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "quarn/output.h"
#include "quarn/z/zformat.h"
#include "quarn/z/zstream.h"

namespace quarn {

/// A field that the header does not have is empty, or zero.
struct GzipHeaderInfo {
    std::uint32_t mtime = 0;
    std::string name;
    std::string comment;
    std::array<unsigned char, 2> extraId{};  ///< The first two bytes of `extra`.
    std::string extra;
};

/// Called for a gzip header that has any flag set. A negative result refuses the stream.
using FuncOnGzipHeader = std::function<int(GzipHeaderInfo& header)>;

/// Decompresses a stream that arrives in pieces of any size. Input is inflated in chunks of 32768 bytes, so the last
/// of the output comes only in `finish`, and none of it is checked before then. One thread at a time.
///
/// The raw mode also takes a zlib stream that begins with 78 9C. It has no check, does not notice a stream that is cut
/// short, and overlooks what follows the deflate data. The zlib and gzip modes read one stream, whose trailer follows
/// its deflate data and ends the input.
class CZUncompress {
public:
    /// `mode` is a `ZFormat`.
    explicit CZUncompress(int mode);
    virtual ~CZUncompress() = default;

    /// Starts a stream; `funcOnHeader` may be empty. Returns 0, -1 no `funcOnOutput`, -2 an invalid mode.
    int init(FuncOnOutput funcOnOutput, FuncOnGzipHeader funcOnHeader, int windowBits);

    /// Returns `length`, -1 null data or a length below 1, -2 not initialised, -3 a bad header, bad data or refused
    /// output, -4 the header is longer than a chunk and the trailer. A failure of the header ends the stream.
    int update(const char* data, int length);
    int update(const std::string& data);

    /// Inflates the rest and checks the trailer; only success ends the stream.
    /// Returns 0, -1 not initialised, -2 too few bytes for a trailer, -3 bad data or refused output, -4 there is no
    /// trailer check, -5 the stream has no header, is cut short, does not match its trailer or goes on behind it (a
    /// zlib stream also when it has no deflate data), -6 `uninit` failed.
    int finish();

    /// Drops the stream unchecked. Returns 0, or zlib's code minus 100.
    int uninit();

    /// Whether the deflate data of the stream that `init` started has reached its end; `finish` keeps the answer.
    bool hasEnded() const { return m_zstream.hasEnded(); }

private:
    /// Looks at the bytes that are held.
    using Step = int (CZUncompress::*)(std::string_view bytes) const;

    static constexpr int m_nChunkSize = detail::kZPieceSize;

    std::string_view held() const { return std::string_view(m_pHoldBuf.get(), m_nHeld); }
    bool hasDataEnded() const { return m_zstream.isOpen() && m_zstream.hasEnded(); }
    /// How many bytes of the last chunk lay behind the deflate data.
    int unreadSize() const { return hasDataEnded() ? static_cast<int>(m_zstream.unreadSize()) : 0; }
    /// Moves bytes from the front of `input` into the hold buffer, until that holds `limit`.
    void hold(std::string_view& input, int limit);
    void dropHeld(int count);

    /// Takes from `input` while it looks for the header. Returns 0, found or not, or the failure of `update`.
    int takeHeader(std::string_view& input);
    /// Returns 0, -1 no data, -2 the stream does not open, -3 bad data, -4 the callback refused.
    int inflateChunk(std::string_view chunk, int flush);
    int deliver(const char* data, int length);

    /// Both return the length of the header, or 0 when it is not complete yet.
    /// -2 not deflate with a 32 KiB window, -3 a wrong check value, -4 it needs a dictionary.
    int findZlibHeader(std::string_view bytes) const;
    /// -2 not a gzip header, -3 the callback refused it.
    int findGzipHeader(std::string_view bytes) const;

    /// Both return 0, -1 too few bytes, -2 a wrong checksum, -3 a wrong size.
    int checkZlibTailer(std::string_view bytes) const;
    int checkGzipTailer(std::string_view bytes) const;

    const ZFormat m_nMode;
    detail::ZStream m_zstream{detail::ZStream::kInflate};  ///< Opened by the first chunk.
    std::atomic<bool> m_bInited = false;
    std::atomic<bool> m_bHeaderFound = false;
    bool m_bSurplus = false;  ///< Bytes came behind the trailer, or behind the deflate data in the raw mode.
    std::uint32_t m_nAdler = 1;
    std::uint32_t m_nCrc = 0;
    int m_nWindowBits = kRawWindowBits;
    int m_nTailerSize = 0;
    int m_nHoldSize = 0;
    int m_nHeld = 0;
    std::uint32_t m_nTotalOut = 0;  ///< Modulo 2^32, as gzip stores it.
    /// The header while it is incomplete; then the unfinished chunk, whose end may turn out to be the trailer; behind
    /// the deflate data, the trailer alone.
    std::unique_ptr<char[]> m_pHoldBuf;
    std::unique_ptr<char[]> m_pOutBuf;
    FuncOnOutput m_funcOnOutput;
    FuncOnGzipHeader m_funcOnHeader;
    Step m_funcFindHeader = nullptr;
    Step m_funcCheckTailer = nullptr;
};

class CGunzip : public CZUncompress {
public:
    CGunzip() : CZUncompress(kZFormatGzip) {}
};

}  // namespace quarn
