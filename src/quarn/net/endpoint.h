// How the IPv4 clients read an address. Not part of the public interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/socket.h"
#include "quarn/text/address.h"

namespace quarn::detail {

/// The end at a dotted address and a port, with the address read as `ipv4ToUint` reads it: a leading zero makes no
/// part octal, so the address that a caller checks is the one that is reached. Nothing for a text that `isIPv4`
/// refuses, such as a part with a sign, or a number that is no port. Names are not looked up.
inline std::optional<platform::Endpoint> inetEndpoint(const std::string& sAddress, int nPort) {
    unsigned address = 0;
    if (!platform::isPort(nPort) || !isIPv4(sAddress) || ipv4ToUint(sAddress, &address) < 0) return std::nullopt;
    return platform::Endpoint{address, static_cast<std::uint16_t>(nPort)};
}

}  // namespace quarn::detail
