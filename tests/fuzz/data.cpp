// Compressed data, the envelope and text.
#include <zlib.h>

#include <list>
#include <optional>

#include "fuzz/targets.h"
#include "platform/unicode.h"
#include "quarn/quarn.h"

namespace fuzz {
namespace {

using namespace quarn;
using Plain = std::optional<std::string>;

/// A byte of deflate data can stand for a thousand.
constexpr std::size_t kMaxPlainSize = 1 << 18;
// `gunzipBuffer` and `inflateBuffer` are given no bound on their output here. At a thousandfold,
// 4096 bytes stay near 4 MB.
constexpr std::size_t kMaxBufferInput = 4096;

// Gives the text only if each piece and then `finish` succeed. `pieceSize` may be 0 only for empty
// input, as the loop would otherwise never advance.
Plain uncompressed(ZFormat format, std::string_view input, std::size_t pieceSize) {
    std::string plain;
    const auto collect = [&](const char* data, int length) {
        // Exactly `kMaxPlainSize` bytes still pass; one more answers -1 to stop the stream.
        return plain.append(data, length).size() <= kMaxPlainSize ? length : -1;
    };
    const auto acceptHeader = [](GzipHeaderInfo&) { return 0; };
    CZUncompress stream(format);
    REQUIRE(stream.init(collect, acceptHeader, kRawWindowBits) == 0);
    for (std::size_t at = 0; at < input.size(); at += pieceSize) {
        if (stream.update(std::string(input.substr(at, pieceSize))) < 0) return std::nullopt;
    }
    return stream.finish() == 0 ? Plain(plain) : std::nullopt;
}

/// With zlib's own framing. Nothing unless `input` is exactly one stream.
Plain uncompressedByZlib(ZFormat format, std::string input) {
    static char plain[kMaxPlainSize];
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip wrapper instead of its own.
    REQUIRE(inflateInit2(&stream, format == kZFormatGzip ? MAX_WBITS + 16 : MAX_WBITS) == Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = input.size();
    stream.next_out = reinterpret_cast<Bytef*>(plain);
    stream.avail_out = sizeof plain;
    // The stream must end within the buffer and leave no input over, so trailing bytes or a text
    // above `kMaxPlainSize` also give nothing.
    const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? Plain(std::string(plain, stream.total_out)) : std::nullopt;
}

Plain uncompressedInAnyPieces(ZFormat format, const std::string& input) {
    Plain plain = uncompressed(format, input, input.size());
    // Where the input is cut may change neither the text nor whether there is one; two empty
    // results count as equal.
    REQUIRE(uncompressed(format, input, pieceSizeFor(input)) == plain);
    return plain;
}

void requireRoundTrips(const std::string& input) {
    std::string coded, back;
    // Input that the coder refuses proves nothing and is passed over; what it accepts must come
    // back byte for byte.
    if (xxteaEnvelopeWithPassphrase(input, "phrase", coded, true) == 0) {
        REQUIRE(xxteaEnvelopeWithPassphrase(coded, "phrase", back, false) == 0 && back == input);
    }
    if (scrambleBytes(input, coded) == 0) REQUIRE(descrambleBytes(coded, back) == 0 && back == input);
    // The length picks the flag, 0 for 4 bytes and 1 for 5, so both settings get tried. Success is
    // a positive result here, not 0.
    if (pvtBase64Encode(input, coded, input.size() % 2) > 0) REQUIRE(pvtBase64Decode(coded, back) > 0 && back == input);
}

void requireCleanLines(const std::string& input) {
    const std::wstring file = asFile(input).wstring();
    std::list<std::string> lines;
    const int count = readFileLines(file, &lines);
    // A negative count can never equal the size, so reading has to succeed for any content.
    REQUIRE(count == std::ssize(lines));
    if (readTextFile(file, &lines, true) < 0) return;
    for (const std::string& line : lines) REQUIRE(!line.empty() && line.find_first_of("\r\n") == line.npos);
}

}  // namespace

void gzip(const std::string& input) {
    const Plain plain = uncompressedInAnyPieces(kZFormatGzip, input);
    // Checked one way only: nothing from zlib may just mean trailing bytes or too long a text,
    // which does not bind the other reader.
    if (const Plain expected = uncompressedByZlib(kZFormatGzip, input)) REQUIRE(plain == expected);

    std::string buffer;
    if (input.size() > kMaxBufferInput || gunzipBuffer(input, buffer, kRawWindowBits) < 0) return;
    // The buffer call may succeed where the stream gave up at `kMaxPlainSize`, so they are
    // compared only if both have a text.
    if (plain) REQUIRE(buffer == plain);
}

void zlib(const std::string& input) {
    const Plain plain = uncompressedInAnyPieces(kZFormatZlib, input);
    // Only the window of 32 KiB is taken, which the first byte names.
    const Plain expected = uncompressedByZlib(kZFormatZlib, input);
    // In 0x78 the low digit 8 means deflate and the high digit 7 a window of 2^(7+8) = 32768
    // bytes.
    if (expected && input.starts_with('\x78')) REQUIRE(plain == expected);

    const Plain raw = uncompressedInAnyPieces(kZFormatRaw, input);
    std::string buffer;
    if (CSyncInflater().inflate(input, buffer, kMaxPlainSize) == 0) REQUIRE(buffer.size() <= kMaxPlainSize);
    if (input.size() > kMaxBufferInput || inflateBuffer(input, buffer, false, kRawWindowBits) < 0) return;
    if (raw) REQUIRE(buffer == raw);
}

void envelope(const std::string& input) {
    // Anyone can compute the check, so it is put right.
    char check[4] = {};
    envelopeCheck(input, check);
    const std::uint32_t key[4] = {};
    // The bare input tries the check itself; the one with its four bytes appended gets past it to
    // the code behind.
    for (const std::string& sealed : {input, input + std::string(check, sizeof check)}) {
        std::string opened = "untouched";
        const int result = xxteaEnvelope(sealed, key, opened, false);
        // A refusal must leave the output as it was. Since an opened text must be shorter than its
        // envelope, empty input has to be refused.
        REQUIRE(result == 0 ? opened.size() < sealed.size() : opened == "untouched");
    }

    std::string plain, again;
    if (descrambleBytes(input, plain) == 0 && scrambleBytes(plain, again) == 0) REQUIRE(again == input);
    // The result is ignored: this call only has to survive arbitrary bytes.
    pvtBase64Decode(input, plain);
    requireRoundTrips(input);
}

void text(const std::string& input) {
    const std::wstring repaired = string2wstring(input);
    REQUIRE(platform::isWellFormed(repaired) && string2wstring(wstring2string(repaired)) == repaired);
    // iconv judges what is UTF-8.
    std::string units, back;
    // Both sides must agree. For a lone byte FF iconv fails, and the repaired text cannot turn
    // back into that byte.
    REQUIRE((iconvConvert("UTF-8", "UTF-16LE", input, units) == 0) == (wstring2string(repaired) == input));

    if (std::wstring wide; toWstring(input, wide) == 0) {
        const EnumEncodingType encoding = detectEncoding(input);
        REQUIRE(fromWstring(wide, back, encoding) == 0 && back == input);
        // GBK is exempt because the same bytes read as UTF-8 give other characters.
        REQUIRE(encoding == kEncodingGbk || wide == repaired);
    }

    std::wstring anyUnits;
    // An odd last byte is dropped: 5 bytes give 2 units. Lone surrogates can arise, and the next
    // check needs them: such text must not survive the round trip, while well-formed text must.
    for (std::size_t at = 0; at + 2 <= input.size(); at += 2) anyUnits += loadLittleEndian<std::uint16_t>(&input[at]);
    REQUIRE(platform::isWellFormed(anyUnits) == (string2wstring(wstring2string(anyUnits)) == anyUnits));
    convertCodePage(back, kUtf8CodePage, kGb18030CodePage, input);
    REQUIRE(checkUtf8(back) == 0);
    requireCleanLines(input);
}

}  // namespace fuzz
