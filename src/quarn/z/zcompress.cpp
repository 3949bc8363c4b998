/*
 * Compresses data that arrives in pieces of any length and hands the result to a callback. `init`
 * sends the header, `update` gathers bytes and deflates each full block, and `finish` deflates the
 * rest, sends the trailer and closes the stream. For zlib and gzip the framing and checksums are
 * made here around raw deflate data. One flag, set by `init` and cleared on failure or at the end,
 * decides whether the other steps may run.
 */
#include "quarn/z/zcompress.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "quarn/handup.h"
#include "quarn/text/print.h"
#include "quarn/z/framing.h"

namespace quarn {

using detail::bytesOf;
using detail::offer;
using Outcome = detail::ZStream::Outcome;

CZCompress::CZCompress(int format) : m_nFormat(toZFormat(format)) {
    if (m_nFormat == kZFormatInvalid) return;
    m_pInBuf = std::make_unique_for_overwrite<char[]>(m_nBlockSize);
    m_pOutBuf = std::make_unique_for_overwrite<char[]>(m_nBlockSize);
}

int CZCompress::init(FuncOnOutput funcOnOutput, int mtime, int windowBits) {
    if (!funcOnOutput) return -1;
    if (m_nFormat == kZFormatInvalid) return -2;
    // Comes after the argument checks, so a call refused with -1 or -2 leaves a running stream
    // alone.
    end();
    if ((m_nFormat != kZFormatRaw && windowBits >= 0) || !m_zstream.open(windowBits)) return -3;

    const detail::GzipHeader gzipHeader(mtime != 0 ? mtime : std::time(nullptr));
    const std::string_view header = m_nFormat == kZFormatZlib ? detail::kZlibHeader : bytesOf(gzipHeader);
    if (m_nFormat != kZFormatRaw && !offer(funcOnOutput, header)) {
        m_zstream.close();
        return m_nFormat == kZFormatZlib ? -4 : -5;
    }

    m_funcOnOutput = std::move(funcOnOutput);
    // Adler-32 starts from 1 and CRC-32 from 0.
    m_nAdler = 1;
    m_nCrc = 0;
    m_nBuffered = 0;
    m_nTotalIn = 0;
    m_bInited = true;
    return 0;
}

int CZCompress::update(const char* data, int length) {
    if (!data || length <= 0) return -1;
    if (!m_bInited) return -2;
    for (int done = 0; done < length;) {
        const int count = std::min(length - done, m_nBlockSize - m_nBuffered);
        std::copy_n(data + done, count, m_pInBuf.get() + m_nBuffered);
        m_nBuffered += count;
        done += count;
        // A full block must be emptied at once, or the next `count` would be 0 and the loop would
        // not end. With 30000 bytes waiting and 5000 pushed, 2768 fill the block and 2232 start
        // the next.
        if (m_nBuffered == m_nBlockSize && deflateBlock(Z_NO_FLUSH) < 0) return spend(-3);
    }
    return length;
}

int CZCompress::finish() {
    if (!m_bInited) return -1;
    // The block may be empty, but the call is still needed, as it writes deflate's final block.
    if (deflateBlock(Z_FINISH) < 0) return spend(-2);
    if (m_nFormat == kZFormatZlib && !offer(m_funcOnOutput, bytesOf(detail::ZlibTrailer(m_nAdler)))) return spend(-3);
    if (m_nFormat == kZFormatGzip && !offer(m_funcOnOutput, bytesOf(detail::GzipTrailer(m_nCrc, m_nTotalIn)))) {
        return spend(-4);
    }
    if (const int code = end(); code < 0) {
        print("CZCompress::finish uninit error %d\n", code);
        return spend(-4);
    }
    return 0;
}

int CZCompress::end() {
    if (const int code = m_zstream.close(); code < 0) return detail::handUp(code);
    m_bInited = false;
    return 0;
}

int CZCompress::spend(int code) {
    // The zlib stream itself stays open here; the `end` in the next `init` closes it.
    m_bInited = false;
    return code;
}

int CZCompress::deflateBlock(int flush) {
    if (!m_bInited) return -1;
    const std::string_view block(m_pInBuf.get(), m_nBuffered);
    if (m_nFormat == kZFormatZlib) m_nAdler = detail::adlerOf(block, m_nAdler);
    if (m_nFormat == kZFormatGzip) m_nCrc = detail::crcOf(block, m_nCrc);

    const Outcome outcome = m_zstream.run(block, flush, std::span(m_pOutBuf.get(), m_nBlockSize), m_funcOnOutput);
    if (outcome != Outcome::Done) return outcome == Outcome::Failed ? -2 : -3;
    // The bytes are counted and the buffer emptied only once zlib and the callback have taken the
    // block.
    m_nTotalIn += std::exchange(m_nBuffered, 0);
    return 0;
}

}  // namespace quarn
