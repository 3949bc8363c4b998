/*
 * Formats printf patterns from arguments that carry their own type, for narrow and wide text
 * alike. `Formatter` walks the pattern once, copying plain characters and turning conversions into
 * fields; the pattern and the argument list both shrink from the front, so the order of the take
 * calls matters. Numbers and pointers go to `snprintf` with a rebuilt pattern, while text and
 * characters are laid out here. One conversion that does not fit makes the whole result empty.
 */
#include "quarn/text/format.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/unicode.h"
#include "quarn/text/numbers.h"

namespace quarn::detail {
namespace {

using Integer = FormatArgument::Integer;

/// One "%..." of a pattern.
struct Conversion {
    std::string flags;
    int width = 0;
    int precision = -1;
    std::size_t maxSize = sizeof(long long);  ///< "h" and "hh" cut an integer down.
    char letter = 0;
};

bool isOneOf(wchar_t unit, std::wstring_view units) { return units.find(unit) != units.npos; }

// The length letters come from the type of `value`, not from the caller's pattern, and width and
// precision go in as arguments. "%05d" with 42 becomes "%0*.*lld" with 5 and -1 and prints 00042;
// C treats a negative precision as not given.
template <class Value>
std::optional<std::string> printValue(const Conversion& conversion, const char* lengthLetters, Value value) {
    const std::string pattern = '%' + conversion.flags + "*.*" + lengthLetters + conversion.letter;
    const int length = std::snprintf(nullptr, 0, pattern.c_str(), conversion.width, conversion.precision, value);
    if (length < 0) return std::nullopt;
    std::string text(length, '\0');
    // The terminator lands on the string's own, hence the size plus one.
    std::snprintf(text.data(), text.size() + 1, pattern.c_str(), conversion.width, conversion.precision, value);
    return text;
}

std::optional<std::string> printNumber(const Conversion& conversion, const FormatArgument& argument) {
    if (const auto* integer = std::get_if<Integer>(&argument.value)) {
        // Shifting up and back down cuts the value to its size and restores the sign. An `int` of
        // -1 leaves 32 bits unused: "%d" gives -1 and "%x" gives ffffffff. With "%hhx" 56 bits are
        // unused and the result is ff.
        const std::size_t unused = CHAR_BIT * (sizeof(long long) - std::min(integer->size, conversion.maxSize));
        const unsigned long long high = integer->bits << unused;
        if (isOneOf(conversion.letter, L"di")) {
            return printValue(conversion, "ll", static_cast<long long>(high) >> unused);
        }
        if (isOneOf(conversion.letter, L"ouxX")) return printValue(conversion, "ll", high >> unused);
    } else if (isOneOf(conversion.letter, L"aAeEfFgG")) {
        if (const auto* real = std::get_if<double>(&argument.value)) return printValue(conversion, "", *real);
        if (const auto* real = std::get_if<long double>(&argument.value)) return printValue(conversion, "L", *real);
    } else if (conversion.letter == 'p') {
        if (const auto* data = std::get_if<const void*>(&argument.value)) return printValue(conversion, "", *data);
        if (const auto* text = std::get_if<const char*>(&argument.value)) return printValue(conversion, "", *text);
        if (const auto* text = std::get_if<const wchar_t*>(&argument.value)) return printValue(conversion, "", *text);
    }
    return std::nullopt;
}

template <class Char>
class Formatter {
public:
    using Text = std::basic_string<Char>;

    Formatter(std::basic_string_view<Char> pattern, std::span<const FormatArgument> arguments)
        : m_pattern(pattern), m_arguments(arguments) {}

    Text run() {
        Text result;
        while (!m_pattern.empty()) {
            const Char unit = take();
            if (unit != '%' || skip('%')) {
                result += unit;
            } else if (const auto field = convert()) {
                result += *field;
            } else {
                return {};
            }
        }
        return result;
    }

private:
    // A zero unit marks the end. A pattern that stops inside a conversion thus gets the letter 0,
    // which fits no argument, and the conversion fails.
    Char peek() const { return m_pattern.empty() ? Char() : m_pattern.front(); }

    Char take() {
        const Char unit = peek();
        m_pattern.remove_prefix(!m_pattern.empty());
        return unit;
    }

    // Consumes only on a match. `unit` must not be zero, because the unit that `take` returns
    // serves as true.
    bool skip(Char unit) { return peek() == unit && take(); }

    const FormatArgument* takeArgument() {
        if (m_arguments.empty()) return nullptr;
        const FormatArgument* argument = &m_arguments.front();
        m_arguments = m_arguments.subspan(1);
        return argument;
    }

    /// A width or a precision: digits, none for 0, or "*" for the next argument.
    std::optional<int> takeCount() {
        // The digit test keeps `scanInt` from accepting the white space or sign that it would
        // otherwise take.
        if (!skip('*')) return isDigit(peek()) ? scanInt(m_pattern) : 0;
        const FormatArgument* argument = takeArgument();
        const Integer* count = argument ? std::get_if<Integer>(&argument->value) : nullptr;
        return count ? std::optional(static_cast<int>(count->bits)) : std::nullopt;
    }

    std::optional<Conversion> takeConversion() {
        Conversion conversion;
        while (isOneOf(peek(), L"-+ #0")) conversion.flags += static_cast<char>(take());
        const std::optional<int> width = takeCount();
        const std::optional<int> precision = skip('.') ? takeCount() : -1;
        // `INT_MIN` has no positive counterpart in `int`, so `std::abs` below could not represent
        // it.
        if (!width || !precision || *width == INT_MIN) return std::nullopt;
        // A width of -8 from "*" means left-aligned in 8.
        if (*width < 0) conversion.flags += '-';
        conversion.width = std::abs(*width);
        conversion.precision = *precision;
        if (skip('h')) conversion.maxSize = skip('h') ? sizeof(char) : sizeof(short);
        while (isOneOf(peek(), L"lLjzt")) take();
        conversion.letter = static_cast<char>(take());
        return conversion;
    }

    std::optional<Text> convert() {
        // Must run before `takeArgument`: "%*.*f" takes its width, then its precision, then the
        // value.
        const std::optional<Conversion> conversion = takeConversion();
        const FormatArgument* argument = takeArgument();
        if (!conversion || !argument) return std::nullopt;

        std::optional<Text> field;
        if (conversion->letter == 's' || conversion->letter == 'S') {
            if (const auto* text = std::get_if<const char*>(&argument->value)) field = toText(*text, *conversion);
            if (const auto* text = std::get_if<const wchar_t*>(&argument->value)) field = toText(*text, *conversion);
        } else if (conversion->letter == 'c') {
            if (const auto* unit = std::get_if<Integer>(&argument->value)) {
                field = Text(1, static_cast<Char>(unit->bits));
            }
        } else if (const auto number = printNumber(*conversion, *argument)) {
            field = Text(number->begin(), number->end());
        }
        // Text and characters may still be short here; `snprintf` has already brought numbers to
        // their width.
        if (field) pad(*field, *conversion);
        return field;
    }

    // A precision limits the units of the source, before conversion. Without one, -1 becomes the
    // largest `std::size_t`, so the zero terminator ends the loop. Null becomes "(null)" under the
    // same limit: "%.3s" prints "(nu".
    template <class Source>
    static Text toText(const Source* source, const Conversion& conversion) {
        if (!source) return toText("(null)", conversion);
        // With a precision the text needs no terminator.
        std::size_t length = 0;
        while (length != static_cast<std::size_t>(conversion.precision) && source[length]) ++length;
        if constexpr (std::is_same_v<Source, Char>) {
            return {source, length};
        } else if constexpr (std::is_same_v<Source, char>) {
            return platform::fromUtf8({source, length});
        } else {
            return platform::toUtf8({source, length});
        }
    }

    // Counts code units, not characters: in narrow text a two-byte UTF-8 character fills two
    // places of the width.
    static void pad(Text& field, const Conversion& conversion) {
        const std::size_t width = conversion.width;
        const bool alignLeft = conversion.flags.find('-') != std::string::npos;
        if (field.size() < width) field.insert(alignLeft ? field.size() : 0, width - field.size(), ' ');
    }

    std::basic_string_view<Char> m_pattern;
    std::span<const FormatArgument> m_arguments;
};

}  // namespace

std::string formatList(std::string_view pattern, std::initializer_list<FormatArgument> arguments) {
    return Formatter<char>(pattern, arguments).run();
}

std::wstring formatList(std::wstring_view pattern, std::initializer_list<FormatArgument> arguments) {
    return Formatter<wchar_t>(pattern, arguments).run();
}

}  // namespace quarn::detail
