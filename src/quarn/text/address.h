// IPv4 and MAC addresses as text and as numbers, whose most significant octet is the first.
#pragma once

#include <cstdint>
#include <string>

namespace quarn {

/// Whether the whole text is four numbers up to 255, of one to three digits, joined by points. False for null.
bool isIPv4(const std::string& text);
bool isIPv4(const char* text);

/// Returns 0, -1 not four parts (or a null `pValue`), -2 a part is no number, -3 a part is outside 0 to 255.
/// After -2 and -3, `*pValue` holds the octets before that part.
int ipv4ToUint(const std::string& text, unsigned* pValue);
/// Returns 0.
int uintToIpv4(unsigned value, std::string& text);
/// The broadcast address of the /24 network around `address`. Returns 0, or -1 when `ipv4ToUint` refuses it.
int getBroadcastAddress(const std::string& address, std::string& broadcast);

/// Reads six pairs of hexadecimal digits with any one character between them.
/// Returns 0, -1 the text is not 17 characters long, -2 a digit is none.
int macToUint64(const std::string& text, std::uint64_t& value);
/// The low six octets in lower case, joined by points. Returns 0.
int uint64ToMac(std::uint64_t value, std::string& text);

}  // namespace quarn
