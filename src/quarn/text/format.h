#pragma once

#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace quarn {
namespace detail {

/// One argument of `format`, with its type remembered.
struct FormatArgument {
    struct Integer {
        unsigned long long bits;
        std::size_t size;  ///< In bytes, after the usual promotion to `int`.
    };

    template <std::integral T>
    FormatArgument(T number) : value(Integer{static_cast<unsigned long long>(number), sizeof(+number)}) {}
    template <class T, class = std::enable_if_t<std::is_enum_v<T>>>
    FormatArgument(T number) : FormatArgument(static_cast<std::underlying_type_t<T>>(number)) {}
    template <std::floating_point T>
    FormatArgument(T number) : value(static_cast<std::common_type_t<T, double>>(number)) {}
    FormatArgument(const char* text) : value(text) {}
    FormatArgument(const wchar_t* text) : value(text) {}
    FormatArgument(const std::string& text) : value(text.c_str()) {}
    FormatArgument(const std::wstring& text) : value(text.c_str()) {}
    FormatArgument(const void* pointer) : value(pointer) {}

    std::variant<Integer, double, long double, const char*, const wchar_t*, const void*> value;
};

std::string formatList(std::string_view pattern, std::initializer_list<FormatArgument> arguments);
std::wstring formatList(std::wstring_view pattern, std::initializer_list<FormatArgument> arguments);

}  // namespace detail

/// printf into a narrow or wide string of any length.
///
/// The arguments' own types count, not the length letters of the pattern: "%s" and "%ls" both take a narrow (UTF-8)
/// or a wide text, as a pointer or a string, whatever the locale. Without arguments the pattern comes back as it is,
/// "%%" included. A null pattern, or one that does not fit its arguments, gives an empty text.
template <class Char, class... Arguments>
std::basic_string<Char> format(const Char* szFormat, Arguments&&... arguments) {
    if (!szFormat) return {};
    if constexpr (sizeof...(Arguments) == 0) {
        return szFormat;
    } else {
        return detail::formatList(szFormat, {detail::FormatArgument(arguments)...});
    }
}

}  // namespace quarn
