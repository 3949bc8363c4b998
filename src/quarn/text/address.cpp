#include "quarn/text/address.h"

#include <algorithm>
#include <vector>

#include "quarn/text/format.h"
#include "quarn/text/numbers.h"
#include "quarn/text/split.h"

namespace quarn {
namespace {

constexpr std::size_t kMacTextLength = 17;

bool isOctet(const std::string& part) {
    return !part.empty() && part.size() <= 3 && std::ranges::all_of(part, isDigit) && toInt(part) <= 255;
}

}  // namespace

bool isIPv4(const std::string& text) {
    std::vector<std::string> parts;
    return splitString(text, ".", &parts) == 4 && std::ranges::all_of(parts, isOctet);
}

bool isIPv4(const char* text) { return text && isIPv4(std::string(text)); }

int ipv4ToUint(const std::string& text, unsigned* pValue) {
    std::vector<std::string> parts;
    if (!pValue || splitString(text, ".", &parts) != 4) return -1;
    *pValue = 0;
    for (const std::string& part : parts) {
        if (!isDecimal(part) || part.find('\0') != part.npos) return -2;
        const auto octet = static_cast<unsigned>(toInt(part));
        if (octet > 255) return -3;
        *pValue = *pValue << 8 | octet;
    }
    return 0;
}

int uintToIpv4(unsigned value, std::string& text) {
    text = format("%d.%d.%d.%d", value >> 24, value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF);
    return 0;
}

int getBroadcastAddress(const std::string& address, std::string& broadcast) {
    unsigned value = 0;
    if (ipv4ToUint(address, &value) < 0) return -1;
    return uintToIpv4(value | 0xFF, broadcast);
}

int macToUint64(const std::string& text, std::uint64_t& value) {
    if (text.size() != kMacTextLength) return -1;
    std::uint64_t result = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at % 3 == 2) continue;
        if (!isHex(text[at])) return -2;
        result = result << 4 | hexDigitValue(text[at]);
    }
    value = result;
    return 0;
}

int uint64ToMac(std::uint64_t value, std::string& text) {
    const auto octet = [value](int index) { return value >> 8 * (5 - index) & 0xFF; };
    text = format("%02x.%02x.%02x.%02x.%02x.%02x", octet(0), octet(1), octet(2), octet(3), octet(4), octet(5));
    return 0;
}

}  // namespace quarn
