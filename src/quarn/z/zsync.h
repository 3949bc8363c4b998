// A sequence of messages as one raw deflate stream, each ended by a sync flush, so that a message can refer back to
// those before it. This is WebSocket's permessage-deflate.
//
// Window bits outside -15 to -9 count as -15. `out` changes only on success, and may be `in`. There is no reset: after
// a failure of the stream, make a new object. One thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "quarn/z/zformat.h"
#include "quarn/z/zstream.h"

namespace quarn {

class CSyncDeflater {
public:
    explicit CSyncDeflater(int windowBits = kRawWindowBits);
    virtual ~CSyncDeflater() = default;

    /// Starts a new stream, which the first message otherwise does. Returns 0 or -1.
    int init();

    /// The output ends in the marker 00 00 FF FF, unless `stripTail` drops it.
    /// Returns 0, -1 no data, -2 the stream does not open, -3 zlib failed, -4 there is no marker to drop.
    int deflate(const void* data, int length, std::string& out, bool stripTail);
    int deflate(const std::string& in, std::string& out, bool stripTail);

private:
    detail::ZStream m_zstream{detail::ZStream::kDeflate};
    const int m_nWindowBits;
};

class CSyncInflater {
public:
    explicit CSyncInflater(int windowBits = kRawWindowBits);
    virtual ~CSyncInflater() = default;

    /// Starts a new stream, which the first message otherwise does. Returns 0 or -1.
    int init();

    /// The caller puts a dropped marker back first. Returns 0, -1 no data, -2 the stream does not open, -3 bad data.
    int inflate(const void* data, int length, std::string& out);
    /// Gives up with -4 as soon as the message exceeds `maxSize`.
    int inflate(const std::string& in, std::string& out, std::size_t maxSize = SIZE_MAX);

private:
    detail::ZStream m_zstream{detail::ZStream::kInflate};
    const int m_nWindowBits;
};

}  // namespace quarn
