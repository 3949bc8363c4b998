/*
 * Compresses and decompresses files, in layers. At the bottom, `pump` reads an open file piece by
 * piece, runs the pieces through a zlib stream and hands the output to a callback. The three
 * stream functions check their arguments and call it, and the gzip one adds the framing.
 * `FileForms` wraps a stream function for wide or narrow paths and for a callback or a destination
 * file, shifting the error code at each layer so that its origin can be read from it.
 * `zcompressFile` and `gunzipFile` go another way, pushing what a file reader gives them into
 * `CZCompress` and `CGunzip`.
 */
#include "quarn/z/zfile.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "quarn/file/destination.h"
#include "quarn/file/narrowpath.h"
#include "quarn/file/read.h"
#include "quarn/handup.h"
#include "quarn/text/codepage.h"
#include "quarn/text/print.h"
#include "quarn/z/framing.h"
#include "quarn/z/zcompress.h"
#include "quarn/z/zuncompress.h"

namespace quarn {
namespace {

using detail::bytesOf;
using detail::Destination;
using detail::handUp;
using detail::widePath;
using detail::ZStream;

// The codes of `deflateStream` and `inflateStream`.
constexpr int kNotOpened = -2;
constexpr int kReadFailed = -3;
constexpr int kZlibFailed = -4;
constexpr int kRefused = -5;
// Arises only when inflating, because a deflate stream is finished as soon as the file ends.
// `gzipStream` relies on this and has no case for it.
constexpr int kCutShort = -6;

// The result refers to `funcOnOutput` and does not copy it, so it must not outlive that argument.
// The stream functions use it only within their own call.
FuncOnOutput withCharData(const FuncOnByteOutput& funcOnOutput) {
    return [&funcOnOutput](const char* data, int length) {
        return funcOnOutput(reinterpret_cast<const unsigned char*>(data), length);
    };
}

/// What deflating an empty rest gives.
enum class EmptyInput { NoData, EmptyData };

/// Runs the rest of `file` through a new stream, and shows `onRead` every block that it reads.
int pump(ZStream::Direction direction, std::FILE* file, const FuncOnOutput& sink, int windowBits,
         const std::function<void(std::string_view)>& onRead = nullptr, EmptyInput empty = EmptyInput::NoData) {
    ZStream stream(direction);
    if (!stream.open(windowBits)) return kNotOpened;
    std::vector<char> input(detail::kZPieceSize), piece(detail::kZPieceSize);

    // An inflating stream ends where its data says so, which may be before the end of the file; a
    // deflating one ends after the run with `Z_FINISH`.
    for (bool first = true; !stream.hasEnded(); first = false) {
        const std::string_view block(input.data(), std::fread(input.data(), 1, input.size(), file));
        // A failed read also gives a short block. Tested later, it would pass for the end of the
        // file, and half a file would be compressed as if it were whole.
        if (std::ferror(file)) return kReadFailed;
        // The stream still wants data and the file has none left. An empty file ends here too.
        if (block.empty() && direction == ZStream::kInflate) return kCutShort;
        // Only an empty first block means an empty rest. A file of exactly 32768 bytes gives one
        // full block and then an empty one, which must still go through to finish the stream.
        if (block.empty() && first && empty == EmptyInput::NoData) return 0;
        if (onRead) onRead(block);

        // A short block is the last: 40000 bytes come as 32768 and 7232, and the second is run
        // with `Z_FINISH`.
        const bool last = direction == ZStream::kDeflate && block.size() < input.size();
        const ZStream::Outcome outcome = stream.run(block, last ? Z_FINISH : Z_NO_FLUSH, piece, sink);
        if (outcome == ZStream::Outcome::Failed) return kZlibFailed;
        if (outcome == ZStream::Outcome::Refused) return kRefused;
    }
    return 0;
}

/// Makes `dst` of what `produce` gives its callback. Returns 0, -1 `dst` does not open, or the code of `produce` minus
/// 1000; `refused` is the one that it gives when its callback refuses.
template <class Producer>
int produceFile(const std::wstring& src, const std::wstring& dst, int refused, Producer produce) {
    Destination destination(src, dst, Destination::Mode::Replace);
    if (!destination) return -1;
    int code = produce([&destination](const void* data, int length) { return destination.write(data, length); });
    // Closing can fail after all writes went well, so success is reported only after the commit.
    // It is skipped when `produce` has failed.
    if (code >= 0 && !destination.commit()) code = refused;
    return handUp(code, 1000);
}

/// The four file forms of one stream form.
struct FileForms {
    // Codes add up through the forms. A refusal in `deflateStream` is -5, which becomes -105 here,
    // -1105 in the form with a wide destination and -1205 in the one with narrow paths.
    int operator()(const std::wstring& src, FuncOnByteOutput funcOnOutput, int windowBits) const {
        if (!funcOnOutput) return -1;
        const platform::Stream file = platform::openStream(src, {.read = true});
        if (!file) return -2;
        return handUp(streamForm(file.get(), std::move(funcOnOutput), windowBits));
    }

    int operator()(const std::string& src, FuncOnByteOutput funcOnOutput, int windowBits) const {
        return detail::withWidePath(
            src, [&](const std::wstring& wide) { return (*this)(wide, std::move(funcOnOutput), windowBits); });
    }

    int operator()(const std::wstring& src, const std::wstring& dst, int windowBits) const {
        // `refused` is a code of the stream form, but `produce` here is the wide callback form, so
        // it is shifted once to match what a refused write gives.
        return produceFile(src, dst, handUp(refused),
                           [&](FuncOnByteOutput write) { return (*this)(src, std::move(write), windowBits); });
    }

    int operator()(const std::string& src, const std::string& dst, int windowBits) const {
        // Both names are converted before anything is opened, so a name that does not convert
        // leaves the disk untouched.
        std::wstring wideSrc, wideDst;
        if (toWstring(src, wideSrc) < 0) return -1;
        if (toWstring(dst, wideDst) < 0) return -2;
        return handUp((*this)(wideSrc, wideDst, windowBits));
    }

    int (*streamForm)(std::FILE*, FuncOnByteOutput, int);
    int refused;  ///< What `streamForm` returns when its callback refuses data.
};

constexpr FileForms kDeflateForms{deflateStream, kRefused};
// `gzipStream` numbers its failures differently: its -5 is a failure of zlib, and a refusal is -6.
// A changed code there must be changed here too.
constexpr FileForms kGzipForms{gzipStream, -6};
constexpr FileForms kInflateForms{inflateStream, kRefused};

/// One that is not well formed becomes empty, and so names no file rather than another one.
std::wstring systemPath(const std::string& path) {
    const std::wstring wide = string2wstring(path);
    // A conversion that loses something does not lead back to the same bytes, which is how it is
    // noticed.
    return wstring2string(wide) == path ? wide : std::wstring();
}

}  // namespace

int deflateStream(std::FILE* file, FuncOnByteOutput funcOnOutput, int windowBits) {
    if (!file || !funcOnOutput) return -1;
    return pump(ZStream::kDeflate, file, withCharData(funcOnOutput), windowBits);
}

int inflateStream(std::FILE* file, FuncOnByteOutput funcOnOutput, int windowBits) {
    if (!file || !funcOnOutput) return -1;
    return pump(ZStream::kInflate, file, withCharData(funcOnOutput), windowBits);
}

int gzipStream(std::FILE* file, FuncOnByteOutput funcOnOutput, int windowBits) {
    if (!file || !funcOnOutput) return -1;
    const auto status = platform::fileStatus(fileno(file));
    if (!status) return -2;
    const FuncOnOutput sink = withCharData(funcOnOutput);
    // The header goes out before the window bits are looked at, so a caller that gets -4 has
    // already received ten bytes.
    if (!detail::offer(sink, bytesOf(detail::GzipHeader(status->st_mtime)))) return -3;
    // The framing is written here, so zlib must add none, which negative bits ensure.
    if (windowBits >= 0) return -4;

    std::uint32_t crc = 0, size = 0;
    // `pump` shows each block before deflating it, so both values cover the plain bytes, as the
    // trailer requires.
    const auto addUp = [&](std::string_view block) {
        crc = detail::crcOf(block, crc);
        // Wraps at 2^32, as the format lays down: a file of 5 GiB is recorded as 1 GiB.
        size += block.size();
    };
    // Other readers refuse a member without deflate data.
    switch (pump(ZStream::kDeflate, file, sink, windowBits, addUp, EmptyInput::EmptyData)) {
        // The codes of `pump` are renumbered here, and a failed read shares -3 with a refused
        // header. What remains for the default is success, the only case in which a trailer may
        // follow.
        case kReadFailed: return -3;
        case kNotOpened: return -4;
        case kZlibFailed: return -5;
        case kRefused: return -6;
        default: return detail::offer(sink, bytesOf(detail::GzipTrailer(crc, size))) ? 0 : -7;
    }
}

int deflateFile(const std::wstring& src, FuncOnByteOutput funcOnOutput, int windowBits) {
    return kDeflateForms(src, std::move(funcOnOutput), windowBits);
}
int gzipFile(const std::wstring& src, FuncOnByteOutput funcOnOutput, int windowBits) {
    return kGzipForms(src, std::move(funcOnOutput), windowBits);
}
int inflateFile(const std::wstring& src, FuncOnByteOutput funcOnOutput, int windowBits) {
    return kInflateForms(src, std::move(funcOnOutput), windowBits);
}

int deflateFile(const std::string& src, FuncOnByteOutput funcOnOutput, int windowBits) {
    return kDeflateForms(src, std::move(funcOnOutput), windowBits);
}
int gzipFile(const std::string& src, FuncOnByteOutput funcOnOutput, int windowBits) {
    return kGzipForms(src, std::move(funcOnOutput), windowBits);
}
int inflateFile(const std::string& src, FuncOnByteOutput funcOnOutput, int windowBits) {
    return kInflateForms(src, std::move(funcOnOutput), windowBits);
}

int deflateFile(const std::wstring& src, const std::wstring& dst, int windowBits) {
    return kDeflateForms(src, dst, windowBits);
}
int gzipFile(const std::wstring& src, const std::wstring& dst, int windowBits) {
    return kGzipForms(src, dst, windowBits);
}
int inflateFile(const std::wstring& src, const std::wstring& dst, int windowBits) {
    return kInflateForms(src, dst, windowBits);
}

int deflateFile(const std::string& src, const std::string& dst, int windowBits) {
    return kDeflateForms(src, dst, windowBits);
}
int gzipFile(const std::string& src, const std::string& dst, int windowBits) {
    return kGzipForms(src, dst, windowBits);
}
int inflateFile(const std::string& src, const std::string& dst, int windowBits) {
    return kInflateForms(src, dst, windowBits);
}

int zcompressFile(int format, const std::string& src, long long offset, int origin, FuncOnOutput funcOnOutput,
                  long long length, int windowBits) {
    if (!funcOnOutput) return -1;
    const auto status = platform::fileStatus(widePath(src));
    if (!status) return -2;
    CZCompress compressor(format);
    // `init` takes 0 as the present time, so a file whose time is 0 gets the current one in a gzip
    // header.
    if (compressor.init(std::move(funcOnOutput), static_cast<int>(status->st_mtime), windowBits) < 0) return -3;

    // A length of 0 or less means up to the end of the file.
    long long wanted = length > 0 ? length : LLONG_MAX;
    // Taking less than a piece ends the read.
    const auto compress = [&](const char* data, int offered) {
        const int count = static_cast<int>(std::min<long long>(offered, wanted));
        wanted -= count;
        // With 10 bytes still wanted and 4096 offered, 10 are compressed and 10 returned. Once
        // nothing is wanted, `update` must not be called, since it answers a length of 0 with an
        // error.
        return count > 0 ? compressor.update(data, count) : 0;
    };
    // A failure of `update` comes back through the reader as its result, so the two share one
    // code.
    if (readFile64(src, offset, origin, kFilePieceSize, compress) < 0) return -4;
    return compressor.finish() < 0 ? -5 : 0;
}

int zcompressFile(int format, const std::string& src, FuncOnOutput funcOnOutput, int windowBits) {
    return zcompressFile(format, src, 0, SEEK_SET, std::move(funcOnOutput), -1, windowBits);
}

int zcompressFile(int format, const std::string& src, long long offset, int origin, const std::string& dst,
                  long long length, int windowBits) {
    // The callback form's code for a failed `finish`. A destination that fails on closing is
    // reported with it, as -1005.
    constexpr int kFinishFailed = -5;
    // A name beyond U+FFFF does not convert as a source but does as a destination, and must still be safe.
    const std::wstring wideSrc = widePath(src);
    // The wide source only lets the destination be compared with it; the reading below starts
    // again from `src`.
    return produceFile(wideSrc.empty() ? systemPath(src) : wideSrc, systemPath(dst), kFinishFailed,
                       [&](FuncOnOutput write) {
                           return zcompressFile(format, src, offset, origin, std::move(write), length, windowBits);
                       });
}

int zcompressFile(int format, const std::string& src, const std::string& dst, int windowBits) {
    return zcompressFile(format, src, 0, SEEK_SET, dst, -1, windowBits);
}

int gunzipFile(const std::string& src, FuncOnOutput funcOnOutput) {
    if (!funcOnOutput) return -1;
    CGunzip gunzip;
    if (gunzip.init(std::move(funcOnOutput), nullptr, kRawWindowBits) < 0) return -2;
    const auto decompress = [&gunzip](const char* data, int length) {
        return printIfFailed(gunzip.update(data, length), "gunzip.update error %d\n");
    };
    if (printIfFailed(readFile64(src, kFilePieceSize, decompress), "readFile64 error %d\n") < 0) return -3;
    return gunzip.finish() < 0 ? -4 : 0;
}

int gunzipFile(const std::string& src, const std::string& dst) {
    // Opened before the source is read, so a missing source is found only after the destination
    // has been opened.
    Destination destination(widePath(src), widePath(dst), Destination::Mode::Overwrite);
    if (!destination) return -1;
    const auto write = [&destination](const char* data, int length) {
        return printIfFailed(destination.write(data, length), "writeToFile error %d\n");
    };
    // `write` is a callable and not a string, which selects the callback form; this is no
    // recursion.
    if (printIfFailed(gunzipFile(src, write), "gunzipFile error %d\n") < 0) return -2;
    return destination.commit() ? 0 : -2;
}

}  // namespace quarn
