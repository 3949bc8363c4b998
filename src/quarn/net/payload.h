// Small helpers for what requests and replies carry.
#pragma once

#include <map>
#include <string>

namespace quarn {

/// "%" with two hexadecimal digits becomes that byte, and any other "%" is dropped; "+" becomes a space.
std::string percentDecode(const std::string& sText);

/// Reads "key=value" pieces joined by "&". Both sides are trimmed, and the first value of a key wins.
/// Returns the number of pairs, or -1 at the first piece without a key or a value; the pairs before it stay.
int parseKeyValuePairs(const std::string& sText, std::map<std::string, std::string>& mapPairs);

/// The Internet checksum, except that the last byte of an odd length counts as the low byte of its word, where
/// RFC 1071 makes it the high one. Returns the checksum, or -1 for no data.
int calcChecksum(const unsigned char* pData, int nLength);
/// These return 0, or -1 for no data.
int calcChecksum(const unsigned char* pData, int nLength, int& nChecksum);
int calcChecksum(const std::string& sData, int& nChecksum);

}  // namespace quarn
