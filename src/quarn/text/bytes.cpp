#include "quarn/text/bytes.h"

#include <string_view>
#include <utility>

#include "platform/random.h"
#include "quarn/text/numbers.h"

namespace quarn {
namespace {

template <class Word>
Word loadUnlessNull(const void* bytes) {
    return bytes ? loadBigEndian<Word>(bytes) : 0;
}

template <class Word>
bool storeUnlessNull(Word word, void* bytes) {
    if (bytes) storeBigEndian(word, bytes);
    return bytes != nullptr;
}

}  // namespace

int readBE16(const void* bytes) { return loadUnlessNull<std::uint16_t>(bytes); }
int readBE32(const void* bytes) { return static_cast<int>(loadUnlessNull<std::uint32_t>(bytes)); }
std::int64_t readBE64(const void* bytes) { return static_cast<std::int64_t>(loadUnlessNull<std::uint64_t>(bytes)); }

bool writeBE16(std::uint16_t value, void* bytes) { return storeUnlessNull(value, bytes); }
bool writeBE32(std::uint32_t value, void* bytes) { return storeUnlessNull(value, bytes); }
bool writeBE64(std::uint64_t value, void* bytes) { return storeUnlessNull(value, bytes); }

int bytes2hex(const unsigned char* data, int length, bool bReversed, std::string& text) {
    constexpr char kDigits[] = "0123456789abcdef";
    if (!data) return -1;
    std::string digits;
    for (int at = 0; at < length; ++at) {
        const unsigned char byte = data[bReversed ? length - 1 - at : at];
        digits += kDigits[byte >> 4];
        digits += kDigits[byte & 0xF];
    }
    text = std::move(digits);
    return static_cast<int>(text.size());
}

int bytes2hex(const std::string& data, bool bReversed, std::string& text) {
    return bytes2hex(reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), bReversed,
                     text);
}

int bytes2hex(const std::string& data, std::string& text) { return bytes2hex(data, false, text); }
int bytes2hexReversed(const std::string& data, std::string& text) { return bytes2hex(data, true, text); }

int hex2bytes(const std::string& text, std::string& bytes) {
    std::string result((text.size() + 1) / 2, '\0');
    std::size_t nibble = text.size() % 2;
    for (const char digit : text) {
        if (!isHex(digit)) return -2;
        char& byte = result[nibble++ / 2];
        byte = static_cast<char>(byte << 4 | hexDigitValue(digit));
    }
    bytes = std::move(result);
    return 0;
}

int randomBytes(char* buffer, int length) {
    if (!buffer || length <= 0) return -1;
    platform::fillRandom(buffer, length);
    return length;
}

const char* memmem(const char* haystack, std::size_t haystackLength, const char* needle, std::size_t needleLength) {
    if (!haystack || !needle || needleLength == 0) return nullptr;
    const std::size_t found = std::string_view(haystack, haystackLength).find(needle, 0, needleLength);
    return found == std::string_view::npos ? nullptr : haystack + found;
}

}  // namespace quarn
