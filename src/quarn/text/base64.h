#pragma once

#include <string>
#include <string_view>

namespace quarn {
namespace detail {

/// Six bits to a character of `alphabet`, which has 64. With `pad`, "=" fills the last group up to four characters.
std::string encodeBase64(std::string_view bytes, std::string_view alphabet, bool pad);

}  // namespace detail

/// The standard form of RFC 4648, padded.
std::string base64Encode(const std::string& bytes);

}  // namespace quarn
