#include "quarn/text/strings.h"

#include <algorithm>

#include "quarn/text/encoding.h"

namespace quarn {
namespace {

constexpr auto kLower = []<class Char>(Char unit) { return unit >= 'A' && unit <= 'Z' ? Char(unit + 32) : unit; };
constexpr auto kUpper = []<class Char>(Char unit) { return unit >= 'a' && unit <= 'z' ? Char(unit - 32) : unit; };

template <class Char>
std::basic_string<Char> mapped(std::basic_string<Char> text, auto change) {
    std::ranges::transform(text, text.begin(), change);
    return text;
}

template <class Char>
Char* mapInPlace(Char* text, auto change) {
    if (text) std::ranges::transform(std::basic_string_view<Char>(text), text, change);
    return text;
}

template <class Char>
std::basic_string_view<Char> withoutBlanks(std::basic_string_view<Char> text) {
    const auto isBlank = [](Char unit) { return unit == ' ' || unit == '\t'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

template <class Char>
std::basic_string_view<Char> withoutLineEnd(std::basic_string_view<Char> text) {
    while (text.ends_with('\r') || text.ends_with('\n')) text.remove_suffix(1);
    return text;
}

/// Leaves in the buffer the stretch of it that `select` picks.
template <class Char>
Char* keepInPlace(Char* text, auto select) {
    if (!text) return nullptr;
    const std::basic_string_view<Char> kept = select(text);
    std::char_traits<Char>::move(text, kept.data(), kept.size());
    text[kept.size()] = Char();
    return text;
}

template <class... Texts>
std::string throughWideText(auto change, const Texts&... texts) {
    bool converted = true;
    const auto widen = [&](const std::string& text) {
        std::wstring wide;
        converted = converted && toWstring(text, wide) == 0;
        return wide;
    };
    const std::wstring changed = change(widen(texts)...);
    std::string result;
    if (converted) fromWstring(changed, result);
    return result;
}

}  // namespace

std::string toLower(std::string text) { return mapped(std::move(text), kLower); }
std::wstring toLower(std::wstring text) { return mapped(std::move(text), kLower); }
std::string toUpper(std::string text) { return mapped(std::move(text), kUpper); }
std::wstring toUpper(std::wstring text) { return mapped(std::move(text), kUpper); }

template <WritableChar Char>
Char* toLower(Char* text) {
    return mapInPlace(text, kLower);
}

template <WritableChar Char>
Char* toUpper(Char* text) {
    return mapInPlace(text, kUpper);
}

bool equalsIgnoreCase(std::string_view first, std::string_view second) {
    return std::ranges::equal(first, second, {}, kLower, kLower);
}

std::string trim(const std::string& text) {
    return throughWideText([](const std::wstring& wide) { return trim(wide); }, text);
}

std::wstring trim(const std::wstring& text) { return std::wstring(withoutBlanks<wchar_t>(text)); }

template <WritableChar Char>
Char* trim(Char* text) {
    return keepInPlace(text, withoutBlanks<Char>);
}

std::string_view trimView(std::string_view text) { return withoutBlanks(text); }

std::string trimLineEnd(const std::string& text) { return std::string(withoutLineEnd<char>(text)); }
std::wstring trimLineEnd(const std::wstring& text) { return std::wstring(withoutLineEnd<wchar_t>(text)); }

template <WritableChar Char>
Char* trimLineEnd(Char* text) {
    return keepInPlace(text, withoutLineEnd<Char>);
}

std::string removeChars(const std::string& text, const std::list<char>& characters) {
    return throughWideText([&](const std::wstring& wide) { return removeChars(wide, characters); }, text);
}

std::wstring removeChars(std::wstring text, const std::list<char>& characters) {
    for (const unsigned char character : characters) {
        if (character < 0x80) std::erase(text, static_cast<wchar_t>(character));
    }
    return text;
}

std::string removeChar(const std::string& text, char character) { return removeChars(text, {character}); }
std::wstring removeChar(const std::wstring& text, char character) { return removeChars(text, {character}); }

std::string replaceString(const std::string& text, const std::string& search, const std::string& replacement,
                          bool bAll) {
    return throughWideText([&](const auto&... wide) { return replaceString(wide..., bAll); }, text, search,
                           replacement);
}

std::wstring replaceString(const std::wstring& text, const std::wstring& search, const std::wstring& replacement,
                           bool bAll) {
    if (search.empty()) return text;
    std::wstring result;
    std::size_t done = 0;
    for (std::size_t found; (found = text.find(search, done)) != text.npos;) {
        result.append(text, done, found - done).append(replacement);
        done = found + search.size();
        if (!bAll) break;
    }
    return result.append(text, done);
}

template char* toLower(char*);
template wchar_t* toLower(wchar_t*);
template char* toUpper(char*);
template wchar_t* toUpper(wchar_t*);
template char* trim(char*);
template wchar_t* trim(wchar_t*);
template char* trimLineEnd(char*);
template wchar_t* trimLineEnd(wchar_t*);

}  // namespace quarn
