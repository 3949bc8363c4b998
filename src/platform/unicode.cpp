#include "platform/unicode.h"

#include <bit>
#include <optional>

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstPaired = 0x10000;
constexpr char32_t kLastCharacter = 0x10FFFF;
constexpr char32_t kHighSurrogate = 0xD800;
constexpr char32_t kLowSurrogate = 0xDC00;

constexpr bool isIn(char32_t value, char32_t surrogates) { return (value & ~0x3FFu) == surrogates; }

constexpr bool isCharacter(char32_t value) {
    return value <= kLastCharacter && !isIn(value, kHighSurrogate) && !isIn(value, kLowSurrogate);
}

/// Takes one character, or one unit that begins none, off the front of a text that is not empty.
std::optional<char32_t> takeCharacter(std::wstring_view& text) {
    auto value = static_cast<char32_t>(text.front());
    text.remove_prefix(1);
    if (isIn(value, kHighSurrogate) && !text.empty() && isIn(text.front(), kLowSurrogate)) {
        value = kFirstPaired + ((value - kHighSurrogate) << 10) + (text.front() - kLowSurrogate);
        text.remove_prefix(1);
    }
    return isCharacter(value) ? std::optional(value) : std::nullopt;
}

std::optional<char32_t> takeCharacter(std::string_view& text) {
    constexpr char32_t kSmallestWithTrail[] = {0, 0x80, 0x800, kFirstPaired};
    const auto lead = static_cast<unsigned char>(text.front());
    text.remove_prefix(1);
    if (lead < 0x80) return lead;

    const std::size_t trail = std::countl_one(lead) - 1;
    if (trail < 1 || trail > 3 || trail > text.size()) return std::nullopt;
    char32_t value = lead & (0x3F >> trail);
    for (const char byte : text.substr(0, trail)) {
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        value = value << 6 | (byte & 0x3F);
    }
    if (value < kSmallestWithTrail[trail] || !isCharacter(value)) return std::nullopt;
    text.remove_prefix(trail);
    return value;
}

void appendUtf8(std::string& text, char32_t value) {
    constexpr unsigned kLeadWithTrail[] = {0x00, 0xC0, 0xE0, 0xF0};
    int trail = (value >= 0x80) + (value >= 0x800) + (value >= kFirstPaired);
    text += static_cast<char>(kLeadWithTrail[trail] | value >> 6 * trail);
    while (trail-- > 0) text += static_cast<char>(0x80 | (value >> 6 * trail & 0x3F));
}

template <class Unit>
void appendUtf16(std::basic_string<Unit>& text, char32_t value) {
    if (value < kFirstPaired) return text.push_back(static_cast<Unit>(value));
    text += static_cast<Unit>(kHighSurrogate + ((value - kFirstPaired) >> 10));
    text += static_cast<Unit>(kLowSurrogate + (value & 0x3FF));
}

}  // namespace

bool isWellFormed(std::wstring_view text) {
    while (!text.empty()) {
        if (!takeCharacter(text)) return false;
    }
    return true;
}

std::string toUtf8(std::wstring_view text) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) appendUtf8(result, takeCharacter(text).value_or(kReplacement));
    return result;
}

std::wstring fromUtf8(std::string_view text, wchar_t replacement) {
    std::wstring result;
    result.reserve(text.size());
    while (!text.empty()) appendUtf16(result, takeCharacter(text).value_or(replacement));
    return result;
}

std::u16string toCodeUnits(std::wstring_view text) {
    std::u16string result;
    result.reserve(text.size());
    for (const char32_t value : text) appendUtf16(result, value <= kLastCharacter ? value : kReplacement);
    return result;
}

}  // namespace platform
