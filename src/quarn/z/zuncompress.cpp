/*
 * Strips the framing from a deflate stream that comes in arbitrary pieces, inflates it and
 * compares the output with the trailer. `update` collects bytes in one hold buffer until the
 * header is complete, then feeds zlib whole chunks while it keeps back enough bytes to be the
 * trailer. `finish` inflates the remainder and checks what is left against the checksums that
 * `deliver` has kept. The formats differ in two member function pointers and the trailer size,
 * which the constructor sets. A stream runs from `init` through its `update` calls to `finish` or
 * `uninit`, after which `init` can start another.
 */
#include "quarn/z/zuncompress.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

#include "quarn/digest/checksum.h"
#include "quarn/handup.h"
#include "quarn/text/bytes.h"
#include "quarn/text/print.h"
#include "quarn/z/framing.h"

namespace quarn {
namespace {

using detail::GzipHeader;
using detail::GzipTrailer;
using detail::ZlibTrailer;
using Outcome = detail::ZStream::Outcome;

constexpr int kZlibDictionaryFlag = 0x20;

/// Each cuts one field off the front of `rest`, and gives nothing when it is not all there.
std::optional<std::string_view> takeBytes(std::string_view& rest, std::size_t count) {
    if (rest.size() < count) return std::nullopt;
    // `std::exchange` returns the old view while `rest` already moves on, so the field is the
    // front of what `rest` was.
    return std::exchange(rest, rest.substr(count)).substr(0, count);
}

std::optional<std::string_view> takeCounted(std::string_view& rest) {
    const auto count = takeBytes(rest, sizeof(std::uint16_t));
    return count ? takeBytes(rest, loadLittleEndian<std::uint16_t>(count->data())) : std::nullopt;
}

std::optional<std::string_view> takeTerminated(std::string_view& rest) {
    // Without a terminator `find` gives `npos`, which is more than any view holds, so `takeBytes`
    // reports the field as incomplete.
    const auto text = takeBytes(rest, rest.find('\0'));
    if (text) rest.remove_prefix(1);
    return text;
}

}  // namespace

CZUncompress::CZUncompress(int mode) : m_nMode(toZFormat(mode)) {
    if (m_nMode == kZFormatInvalid) return;
    if (m_nMode == kZFormatZlib) {
        m_nTailerSize = sizeof(ZlibTrailer);
        m_funcFindHeader = &CZUncompress::findZlibHeader;
        m_funcCheckTailer = &CZUncompress::checkZlibTailer;
    } else if (m_nMode == kZFormatGzip) {
        m_nTailerSize = sizeof(GzipTrailer);
        m_funcFindHeader = &CZUncompress::findGzipHeader;
        m_funcCheckTailer = &CZUncompress::checkGzipTailer;
    }
    // A chunk is inflated only when a trailer's worth of bytes stands behind it. With gzip's 8
    // bytes that takes 32776: of 40000 bytes 32768 are inflated and 7232 wait.
    m_nHoldSize = m_nChunkSize + m_nTailerSize;
    m_pHoldBuf = std::make_unique_for_overwrite<char[]>(m_nHoldSize);
    m_pOutBuf = std::make_unique_for_overwrite<char[]>(m_nChunkSize);
}

int CZUncompress::init(FuncOnOutput funcOnOutput, FuncOnGzipHeader funcOnHeader, int windowBits) {
    if (!funcOnOutput) return -1;
    if (m_nMode == kZFormatInvalid) return -2;
    uninit();
    // zlib is opened only by the first chunk, so until then the end of the previous stream would
    // still show in `hasEnded`.
    m_zstream.forgetEnd();
    m_funcOnOutput = std::move(funcOnOutput);
    m_funcOnHeader = std::move(funcOnHeader);
    m_nWindowBits = windowBits;
    // Adler-32 starts at 1 and CRC-32 at 0, the values that belong to an empty text.
    m_nAdler = 1;
    m_nCrc = 0;
    m_nHeld = 0;
    m_nTotalOut = 0;
    m_bHeaderFound = m_nMode == kZFormatRaw;
    m_bSurplus = false;
    m_bInited = true;
    return 0;
}

int CZUncompress::update(const char* data, int length) {
    if (!data || length <= 0) return -1;
    if (!m_bInited) return -2;
    std::string_view input(data, length);
    if (!m_bHeaderFound) {
        if (const int code = takeHeader(input); code < 0) {
            uninit();
            return code;
        }
        if (!m_bHeaderFound) return length;
    }

    while (!hasDataEnded() && m_nHeld + std::ssize(input) >= m_nHoldSize) {
        // With nothing held, the chunk is inflated straight from the caller's memory. Bytes behind
        // the deflate data stay in `input`, as they may be the trailer.
        if (m_nHeld == 0) {
            if (inflateChunk(input.substr(0, m_nChunkSize), Z_NO_FLUSH) < 0) return -3;
            input.remove_prefix(m_nChunkSize - unreadSize());
        } else {
            hold(input, m_nChunkSize);
            if (inflateChunk(held().substr(0, m_nChunkSize), Z_NO_FLUSH) < 0) return -3;
            dropHeld(m_nChunkSize - unreadSize());
        }
    }
    // Behind the deflate data only the trailer is kept.
    hold(input, hasDataEnded() ? m_nTailerSize : m_nHoldSize);
    // Until the data ends, the loop leaves fewer than `m_nHoldSize` bytes in all and `hold` takes
    // every one, so leftovers arise only behind the end.
    if (!input.empty()) m_bSurplus = true;
    return length;
}

int CZUncompress::update(const std::string& data) { return update(data.data(), lengthOf(data)); }

int CZUncompress::finish() {
    if (!m_bInited) return -1;
    if (m_nHeld < m_nTailerSize) {
        print("CZUncompress::finish %d < %d\n", m_nHeld, m_nTailerSize);
        return -2;
    }
    if (!m_bHeaderFound) return -5;

    // Of 1000 held gzip bytes 992 go to zlib. If the data ends after 900 of them, the 92 unread
    // ones stay, 100 bytes remain held, and the check for surplus below fails even though the
    // trailer in front matches.
    if (const int rest = m_nHeld - m_nTailerSize; rest > 0 && !hasDataEnded()) {
        if (const int code = inflateChunk(held().substr(0, rest), Z_FINISH); code < 0) {
            print("CZUncompress::finish inflateChunk error %d\n", code);
            return -3;
        }
        dropHeld(rest - unreadSize());
    }
    if (m_nTailerSize > 0) {
        if (!m_funcCheckTailer) return -4;
        if (const int code = (this->*m_funcCheckTailer)(held()); code < 0) {
            print("CZUncompress::finish m_funcCheckTailer error %d\n", code);
            return -5;
        }
        // The last bytes before a cut can pass for a trailer: zeros do, while nothing has come out yet. A gzip member
        // of an empty text may have no deflate data at all, a zlib stream may not.
        const bool hasData = m_zstream.isOpen() || m_nMode == kZFormatZlib;
        if ((hasData && !hasDataEnded()) || m_bSurplus || m_nHeld > m_nTailerSize) return -5;
    }
    if (const int code = uninit(); code < 0) {
        print("CZUncompress::finish uninit error %d\n", code);
        return -6;
    }
    return 0;
}

int CZUncompress::uninit() {
    m_bInited = false;
    return detail::handUp(m_zstream.close());
}

void CZUncompress::hold(std::string_view& input, int limit) {
    // The buffer can already hold more than `limit`, such as 32770 bytes against 32768. A negative
    // difference would become a huge `size_t`, hence the `std::max`.
    const std::size_t count = input.copy(m_pHoldBuf.get() + m_nHeld, std::max(limit - m_nHeld, 0));
    input.remove_prefix(count);
    m_nHeld += static_cast<int>(count);
}

void CZUncompress::dropHeld(int count) {
    m_nHeld -= count;
    std::memmove(m_pHoldBuf.get(), m_pHoldBuf.get() + count, m_nHeld);
}

// Searches all the held bytes from the start on each call, so a header may arrive one byte at a
// time. The gzip callback still runs once, because it waits for the complete header.
int CZUncompress::takeHeader(std::string_view& input) {
    hold(input, m_nHoldSize);
    const int length = (this->*m_funcFindHeader)(held());
    if (length < 0) {
        print("CZUncompress::findGzipHeader error %d\n", length);
        return -3;
    }
    // Input left over means that the buffer is full and the header still has no end; more input
    // could not complete it.
    if (length == 0) return input.empty() ? 0 : -4;
    dropHeld(length);
    m_bHeaderFound = true;
    return 0;
}

int CZUncompress::inflateChunk(std::string_view chunk, int flush) {
    if (chunk.empty()) return -1;
    if (!m_zstream.isOpen()) {
        // The cut comes off the front while unread bytes are counted from the end, so the caller's
        // sums with the uncut chunk stay right.
        chunk = detail::withoutZlibHeader(chunk);
        if (!m_zstream.open(m_nWindowBits)) return -2;
    }
    const Outcome outcome = m_zstream.run(chunk, flush, std::span(m_pOutBuf.get(), m_nChunkSize),
                                          [this](const char* data, int length) { return deliver(data, length); });
    if (outcome == Outcome::Failed) {
        print("CZUncompress::inflateChunk inflate error %d\n", m_zstream.code());
        return -3;
    }
    return outcome == Outcome::Refused ? -4 : 0;
}

// Receives the pieces from `ZStream::run` in order. `data` lies in `m_pOutBuf`, which the next
// piece overwrites, so the callback must copy what it wants to keep.
int CZUncompress::deliver(const char* data, int length) {
    if (m_funcOnOutput(data, length) < 0) return -1;
    if (m_nMode == kZFormatZlib) m_nAdler = adler32Update(m_nAdler, data, length);
    if (m_nMode == kZFormatGzip) m_nCrc = crc32Update(m_nCrc, data, length);
    m_nTotalOut += length;
    return length;
}

int CZUncompress::findZlibHeader(std::string_view bytes) const {
    if (bytes.size() < detail::kZlibHeader.size()) return 0;
    if (bytes[0] != detail::kZlibHeader[0]) return -2;
    // The two bytes as one number must divide by 31: 78 9C is 30876, or 31 * 996, and passes; 78
    // 9D leaves 1. 78 BB divides too, but has the dictionary bit set and gives -4.
    if (loadBigEndian<std::uint16_t>(bytes.data()) % 31 != 0) return -3;
    if (bytes[1] & kZlibDictionaryFlag) return -4;
    return detail::kZlibHeader.size();
}

int CZUncompress::findGzipHeader(std::string_view bytes) const {
    std::string_view rest = bytes;
    const auto fixed = takeBytes(rest, sizeof(GzipHeader));
    if (!fixed) return 0;
    if (!fixed->starts_with(detail::kGzipMagic)) {
        print("invalid gzip header:\n");
        printBufferTrace("quarn/z/zuncompress", "quarn::CZUncompress::findGzipHeader", "pBuffer", *fixed);
        return -2;
    }
    const char flags = bytes[offsetof(GzipHeader, flags)];
    if (flags == 0) return sizeof(GzipHeader);

    constexpr std::string_view kAbsent;
    // The fields follow one another in this order, each starting where the last one ended. An
    // absent field is an empty view, unlike the `nullopt` of one that is cut short.
    const auto extra = flags & GzipHeader::kExtra ? takeCounted(rest) : kAbsent;
    const auto name = flags & GzipHeader::kName ? takeTerminated(rest) : kAbsent;
    const auto comment = flags & GzipHeader::kComment ? takeTerminated(rest) : kAbsent;
    const auto headerCrc = flags & GzipHeader::kHeaderCrc ? takeBytes(rest, sizeof(std::uint16_t)) : kAbsent;
    if (!extra || !name || !comment || !headerCrc) return 0;

    if (m_funcOnHeader) {
        GzipHeaderInfo info{.mtime = loadLittleEndian<std::uint32_t>(&bytes[offsetof(GzipHeader, mtime)]),
                            .name = std::string(*name),
                            .comment = std::string(*comment),
                            .extra = std::string(*extra)};
        if (extra->size() >= info.extraId.size()) std::memcpy(info.extraId.data(), extra->data(), info.extraId.size());
        if (m_funcOnHeader(info) < 0) return -3;
    }
    // A fixed part of 10 bytes and the name "a.txt" with its terminator give 16, whatever follows
    // in `bytes`.
    return static_cast<int>(bytes.size() - rest.size());
}

int CZUncompress::checkZlibTailer(std::string_view bytes) const {
    if (bytes.size() < sizeof(ZlibTrailer)) return -1;
    return bytes.starts_with(detail::bytesOf(ZlibTrailer(m_nAdler))) ? 0 : -2;
}

int CZUncompress::checkGzipTailer(std::string_view bytes) const {
    if (bytes.size() < sizeof(GzipTrailer)) return -1;
    if (GzipTrailer::crcAt(bytes.data()) != m_nCrc) return -2;
    return GzipTrailer::sizeAt(bytes.data()) != m_nTotalOut ? -3 : 0;
}

}  // namespace quarn
