/*
 * Compresses and decompresses whole strings in memory, each call with a stream of its own. A
 * result is built in a local string and moved into `out` as the last step, so a failure leaves
 * `out` as it was and `in` may be the same object. The gzip pair makes and checks the header and
 * trailer itself and leaves only the deflate data between them to zlib.
 */
#include "quarn/z/zbuffer.h"

#include <climits>
#include <cstddef>
#include <ctime>
#include <new>
#include <utility>

#include "quarn/text/print.h"
#include "quarn/z/framing.h"
#include "quarn/z/zstream.h"

namespace quarn {
namespace {

using detail::bytesOf;
using detail::GzipHeader;
using detail::GzipTrailer;
using detail::ZStream;

constexpr std::size_t kGzipFramingSize = sizeof(GzipHeader) + sizeof(GzipTrailer);

// Needs at least ten bytes, which the caller has checked. The time, the extra flags and the system
// are not compared, so an empty member of any date passes.
bool isEmptyGzipForm(std::string_view member) {
    return member.starts_with(detail::kGzipMagic) && member[offsetof(GzipHeader, flags)] == 0 &&
           member.substr(sizeof(GzipHeader)) == bytesOf(GzipTrailer(0, 0));
}

/// What a deflate into a string that gave nothing returns: unless zlib failed, what came out found no memory.
int deflateFailure(const ZStream& stream) { return stream.hasFailed() ? -2 : -1; }

}  // namespace

int deflateString(const std::string& in, std::string& out, bool bSyncFlush, int windowBits) {
    ZStream stream(ZStream::kDeflate);
    if (!stream.open(windowBits)) return -1;
    auto deflated = stream.collect(in, bSyncFlush ? Z_SYNC_FLUSH : Z_FINISH);
    if (!deflated) return deflateFailure(stream);
    // The size is returned as an int, so a larger result could not be told from an error.
    if (deflated->size() > INT_MAX) return -2;
    out = std::move(*deflated);
    return static_cast<int>(out.size());
}

int inflateBuffer(const std::string& in, std::string& out, bool bSyncFlush, int windowBits) {
    if (in.empty()) return -1;
    ZStream stream(ZStream::kInflate);
    if (!stream.open(windowBits)) return -2;
    auto plain = stream.collect(detail::withoutZlibHeader(in), bSyncFlush ? Z_SYNC_FLUSH : Z_FINISH);
    if (!plain) print("inflateBuffer error with nRetValue = %d\n", stream.code());
    if (!plain || plain->size() > INT_MAX) return -3;
    out = std::move(*plain);
    return static_cast<int>(out.size());
}

int gzipString(const std::string& in, std::string& out, int windowBits) {
    std::string member(bytesOf(GzipHeader(std::time(nullptr))));
    if (!in.empty()) {
        ZStream stream(ZStream::kDeflate);
        // Negative bits mean raw deflate; with others zlib would put a header of its own behind
        // the one above. An empty `in` never gets here and so succeeds with any bits.
        if (windowBits >= 0 || !stream.open(windowBits)) return -1;
        const auto deflated = stream.collect(in, Z_FINISH);
        if (!deflated) return deflateFailure(stream);
        // The member is a second copy of the deflated bytes.
        try {
            // Room for the trailer is included, so neither append below has to allocate: 100
            // deflated bytes reserve 118.
            member.reserve(kGzipFramingSize + deflated->size());
        } catch (const std::bad_alloc&) {
            return -1;
        }
        member += *deflated;
    }
    // Both values describe the plain text, so they must be taken before the move below, which may
    // replace `in`.
    member += bytesOf(GzipTrailer(detail::crcOf(in), in.size()));
    out = std::move(member);
    return 0;
}

int gunzipBuffer(const std::string& in, std::string& out, int windowBits) {
    if (in.size() < kGzipFramingSize) return -1;
    if (in.size() == kGzipFramingSize) {
        if (!isEmptyGzipForm(in)) return -3;
        out.clear();
        return 0;
    }

    ZStream stream(ZStream::kInflate);
    if (!stream.open(windowBits)) return -2;
    auto plain = stream.collect(std::string_view(in).substr(sizeof(GzipHeader)), Z_FINISH);
    // `collect` also gives data that is cut short, hence the test for the end. For an `in` of 30
    // bytes, 20 follow the header, and the deflate data must stop after 12 of them to leave the
    // trailer's 8.
    if (!plain || !stream.hasEnded() || stream.unreadSize() != sizeof(GzipTrailer)) return -3;

    const char* trailer = &in[in.size() - sizeof(GzipTrailer)];
    if (GzipTrailer::crcAt(trailer) != detail::crcOf(*plain)) return -3;
    if (GzipTrailer::sizeAt(trailer) != static_cast<std::uint32_t>(plain->size())) return -4;
    out = std::move(*plain);
    return 0;
}

}  // namespace quarn
