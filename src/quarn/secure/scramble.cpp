#include "quarn/secure/scramble.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <utility>

#include "quarn/digest/checksum.h"
#include "quarn/text/base64.h"
#include "quarn/text/bytes.h"

namespace quarn {
namespace {

using std::size_t;
using std::uint8_t;

constexpr size_t kLengthSize = 4;
constexpr size_t kOverhead = kLengthSize + 1;
constexpr size_t kMaxLength = 0xFFFFFF;

/// As `scrambleBytes` gives it. Stored texts can be read only as long as this stays.
constexpr uint8_t kScrambledAlphabet[] = {
    0x00, 0x00, 0x00, 0x40, 0xA5, 0x05, 0x05, 0x64, 0x8E, 0xE3, 0xE7, 0x01, 0xC7, 0x61, 0xD6, 0xE1, 0x0D, 0x44,
    0x96, 0xA2, 0x4F, 0x20, 0x1E, 0x84, 0x67, 0x06, 0x36, 0xE2, 0x9E, 0x6A, 0x8F, 0x80, 0x75, 0xE6, 0x9F, 0x65,
    0xD7, 0xC6, 0x1F, 0x04, 0xC6, 0x24, 0xB7, 0x26, 0x55, 0xE5, 0x0E, 0x02, 0x5F, 0x0A, 0xFF, 0x45, 0xAF, 0x86,
    0xEF, 0xA6, 0x66, 0x4A, 0xB6, 0x46, 0x4D, 0xEA, 0x6F, 0xA1, 0x06, 0xC3, 0x77, 0x8A, 0x33};

uint8_t checkOf(const std::string& plain) {
    char sum = 0;
    xorCheckByte(plain, &sum);
    return static_cast<uint8_t>(plain.size() ^ sum);
}

/// 1 to 7 bits.
int turnFor(size_t value) { return static_cast<int>(value % 7 + 1); }

/// How far the byte `at` is rotated to the left; the direction alternates.
int turnAt(size_t at, uint8_t check) { return at % 2 == 0 ? turnFor(check) : -turnFor(check); }

}  // namespace

int scrambleBytes(const std::string& input, std::string& output) {
    if (input.empty() || input.size() > kMaxLength) return -1;
    const uint8_t check = checkOf(input);
    std::string scrambled(input.size() + kOverhead, '\0');
    storeBigEndian(static_cast<std::uint32_t>(input.size()), scrambled.data());
    for (size_t at = 0; at < input.size(); ++at) {
        scrambled[kLengthSize + at] = static_cast<char>(std::rotl<uint8_t>(~input[at], turnAt(at, check)) ^ check);
    }
    scrambled.back() = static_cast<char>(std::rotl<uint8_t>(~check, turnFor(input.size())));
    output = std::move(scrambled);
    return 0;
}

int descrambleBytes(const std::string& scrambled, std::string& output) {
    if (scrambled.size() < kOverhead || scrambled.front() != 0) return -1;
    const size_t length = loadBigEndian<std::uint32_t>(scrambled.data());
    if (scrambled.size() != length + kOverhead) return -2;
    const uint8_t check = ~std::rotr<uint8_t>(scrambled.back(), turnFor(length));
    output = scrambled.substr(kLengthSize, length);
    for (size_t at = 0; at < length; ++at) {
        output[at] = static_cast<char>(~std::rotr<uint8_t>(output[at] ^ check, turnAt(at, check)));
    }
    return checkOf(output) == check ? 0 : -3;
}

int pvtBase64Alphabet(std::string& alphabet) {
    return descrambleBytes({std::begin(kScrambledAlphabet), std::end(kScrambledAlphabet)}, alphabet) < 0 ? -1 : 0;
}

int pvtBase64Encode(const std::string& input, std::string& text, bool bPad) {
    if (input.empty()) return -1;
    std::string alphabet;
    if (pvtBase64Alphabet(alphabet) < 0) return -2;
    text = detail::encodeBase64(input, alphabet, bPad);
    return static_cast<int>(text.size());
}

int pvtBase64Decode(const std::string& text, std::string& output) {
    if (text.empty()) return -1;
    std::string alphabet;
    if (pvtBase64Alphabet(alphabet) < 0) return -2;

    std::string bytes;
    size_t bits = 0;
    int waitingBits = 0;
    for (const char digit : std::string_view(text).substr(0, text.find('='))) {
        const size_t value = alphabet.find(digit);
        if (value == std::string::npos) return -3;
        bits = bits << 6 | value;
        waitingBits += 6;
        if (waitingBits < 8) continue;
        waitingBits -= 8;
        bytes += static_cast<char>(bits >> waitingBits);
    }
    output = std::move(bytes);
    return static_cast<int>(output.size());
}

}  // namespace quarn
