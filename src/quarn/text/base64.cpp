#include "quarn/text/base64.h"

#include <cstdint>

#include "quarn/text/bytes.h"

namespace quarn {

std::string detail::encodeBase64(std::string_view bytes, std::string_view alphabet, bool pad) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        char group[4] = {};
        const std::size_t count = bytes.copy(group, 3, at);
        auto bits = loadBigEndian<std::uint32_t>(group);
        for (std::size_t digit = 0; digit <= count; ++digit, bits <<= 6) text += alphabet[bits >> 26];
        if (pad) text.append(3 - count, '=');
    }
    return text;
}

std::string base64Encode(const std::string& bytes) {
    return detail::encodeBase64(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true);
}

}  // namespace quarn
