/*
 * Recognises the encoding of a text by its bytes and converts between encodings through iconv.
 * Conversions end in `convert`, which writes its output only after the whole input has gone
 * through; the functions around it choose the names, decide whether failures are printed and shift
 * the result codes. Wide text passes through a byte string of two-byte units, because iconv works
 * on bytes. A converter lives for one call, so no state is carried to the next.
 */
#include "quarn/text/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/unicode.h"
#include "quarn/handup.h"
#include "quarn/text/print.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

static_assert(std::endian::native == std::endian::little, "code units are handed to iconv as they lie in memory");

// Indexed by `EnumEncodingType`, so the order must follow the enum; `kEncodingUnknown` (5) lies
// just past the end and has no name.
constexpr const char* kEncodingNames[] = {"ASCII", "UTF-8", "GBK", "UTF-16LE", "UTF-16BE"};
constexpr std::size_t kMaxBytesPerInputByte = 6;
constexpr int kIconvResultOffset = 32;

const char* wideEncodingName(bool littleEndian) { return littleEndian ? "UNICODELITTLE" : "UNICODEBIG"; }

struct ConverterCloser {
    void operator()(iconv_t converter) const { iconv_close(converter); }
};

void tellUnconverted(int error, const char* rest) {
    printError("iconv failed!(%d:%s)---%s\n", error, std::strerror(error), rest);
}

int convert(const std::string& from, const std::string& to, const std::string& input, std::string& output,
            bool tellFailure) {
    if (from.empty() || to.empty()) return -1;
    // Equal names copy the input without checking that it is well formed.
    if (equalsIgnoreCase(from, to)) {
        output = input;
        return 0;
    }

    const iconv_t opened = iconv_open(to.c_str(), from.c_str());
    // `iconv_open` signals failure with -1 cast to a pointer, not with null, so the handle goes to
    // the `unique_ptr` only after this test.
    if (reinterpret_cast<std::intptr_t>(opened) == -1) {
        const int error = errno;
        if (tellFailure) printError("iconv_open failed!(%d:%s, %s->%s)\n", error, std::strerror(error), from, to);
        return -2;
    }
    const std::unique_ptr<void, ConverterCloser> converter(opened);

    // Ten input bytes get 60 bytes of room. Output that needs more makes iconv fail, and the call
    // returns -4; the buffer does not grow.
    std::size_t room = input.size() * kMaxBytesPerInputByte;
    const std::unique_ptr<char[]> buffer(new (std::nothrow) char[room]);
    if (!buffer) return -3;

    char* rest = const_cast<char*>(input.c_str());
    std::size_t restSize = input.size();
    char* end = buffer.get();
    // iconv returns the number of irreversible conversions, or -1 cast to `size_t` on an error.
    // Testing for anything but 0 makes a counted substitution a failure too.
    if (iconv(converter.get(), &rest, &restSize, &end, &room) != 0) {
        if (tellFailure) tellUnconverted(errno, rest);
        return -4;
    }
    output.assign(buffer.get(), end);
    return 0;
}

std::string convertedOrEmpty(EnumEncodingType from, EnumEncodingType to, const std::string& text) {
    std::string result;
    convertEncoding(from, to, text, result);
    return result;
}

}  // namespace

int getEncodingName(EnumEncodingType type, std::string& name) {
    if (type < 0 || type >= std::ssize(kEncodingNames)) return -1;
    name = kEncodingNames[type];
    return 0;
}

int checkAscii(const std::string& text) {
    return std::ranges::all_of(text, [](unsigned char byte) { return byte < 0x80; }) ? 0 : -1;
}

int checkUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        // The leading one bits give the sequence length: 0xE4 is 11100100, so 3. ASCII gives 0, a
        // stray continuation byte 1, and 0xFE and 0xFF give 7 and 8.
        const std::size_t length = std::countl_one(static_cast<unsigned char>(text[at]));
        if (length == 1 || length > 6) return -1;
        if (length > text.size() - at) return -2;
        for (std::size_t trail = 1; trail < length; ++trail) {
            if ((text[at + trail] & 0xC0) != 0x80) return -3;
        }
        at += std::max<std::size_t>(length, 1);
    }
    return 0;
}

int checkGbk(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char lead = text[at];
        if (lead < 0x80) continue;
        if (lead == 0x80 || lead == 0xFF) return -1;
        // A trail byte may lie in the ASCII range, so it is consumed with its lead: D6 41 is one
        // pair, not a pair cut short before an "A".
        if (++at == text.size()) return -2;
        const unsigned char trail = text[at];
        if (trail < 0x40 || trail == 0xFF) return -3;
    }
    return 0;
}

EnumEncodingType detectEncoding(const std::string& text) {
    // The order decides: ASCII passes all three checks, and C3 A9 passes as UTF-8 and as GBK.
    // Empty text counts as ASCII.
    if (checkAscii(text) == 0) return kEncodingAscii;
    if (checkUtf8(text) == 0) return kEncodingUtf8;
    return checkGbk(text) == 0 ? kEncodingGbk : kEncodingUnknown;
}

int iconvConvert(const std::string& from, const std::string& to, const std::string& input, std::string& output) {
    return convert(from, to, input, output, true);
}

int detail::iconvQuietly(const std::string& from, const std::string& to, const std::string& input,
                         std::string& output) {
    return convert(from, to, input, output, false);
}

int convertEncoding(EnumEncodingType from, EnumEncodingType to, const std::string& input, std::string& output) {
    std::string fromName, toName;
    if (getEncodingName(from, fromName) < 0 || getEncodingName(to, toName) < 0) return -63;
    return iconvConvert(fromName, toName, input, output);
}

std::string gbkToUtf8(const std::string& text) { return convertedOrEmpty(kEncodingGbk, kEncodingUtf8, text); }
std::string utf8ToGbk(const std::string& text) { return convertedOrEmpty(kEncodingUtf8, kEncodingGbk, text); }

int toUtf16Bytes(const std::string& input, std::string& output, bool bLittleEndian) {
    std::string name;
    const EnumEncodingType type = detectEncoding(input);
    if (getEncodingName(type, name) < 0) return -1;
    // iconv drops the tag characters (from U+E0000) without a word, and a path would then name another file.
    if (const std::size_t tag = input.find("\xF3\xA0"); type == kEncodingUtf8 && tag != input.npos) {
        tellUnconverted(EILSEQ, &input[tag]);
        return detail::handUp(-4, kIconvResultOffset);
    }
    return detail::handUp(iconvConvert(name, wideEncodingName(bLittleEndian), input, output), kIconvResultOffset);
}

int toWstring(const std::string& input, std::wstring& output, bool bLittleEndian) {
    std::string bytes;
    // Offsets add up on the way out: text that does not convert is -4 in `convert`, -36 from
    // `toUtf16Bytes` and -52 here.
    if (const int result = toUtf16Bytes(input, bytes, bLittleEndian); result < 0) return detail::handUp(result, 16);
    std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(units.data(), bytes.data(), units.size() * sizeof(char16_t));
    // Units are widened one by one. With `bLittleEndian` false the bytes of "A" are 00 41, which
    // come out as 0x4100.
    output.assign(units.begin(), units.end());
    return 0;
}

int fromWstring(const std::wstring& input, std::string& output, EnumEncodingType type, bool bLittleEndian) {
    std::string name;
    if (getEncodingName(type, name) < 0) return -1;
    const std::u16string units = platform::toCodeUnits(input);
    const std::string bytes(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
    return detail::handUp(iconvConvert(wideEncodingName(bLittleEndian), name, bytes, output), kIconvResultOffset);
}

}  // namespace quarn
