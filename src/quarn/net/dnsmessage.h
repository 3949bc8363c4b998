// DNS messages (RFC 1035), as far as a query for IPv4 addresses needs them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

struct tagDNS_HEADER_T {
    std::uint16_t nId = 0;
    std::uint16_t nFlags = 0;
    std::uint16_t nQuestions = 0;
    std::uint16_t nAnswers = 0;
    std::uint16_t nAuthorities = 0;
    std::uint16_t nAdditionals = 0;
};

/// The record types that `decodeAnswerRecord` reports.
inline constexpr int kDnsTypeA = 1;
inline constexpr int kDnsTypeCname = 5;
inline constexpr int kDnsTypeOther = 6;

/// A recursive query for the A records of a host, with a random ID.
/// Returns 0, or -1 for an empty host, a label over 63 bytes or a name over 255 bytes in its encoded form.
int buildDnsQuery(const std::string& sHost, std::string& sQuery);
/// The question alone; no length is checked. Returns 0.
int encodeDnsQuestion(const std::string& sHost, std::string& sQuestion);
/// Replaces `sOut` with the 12 bytes. Returns 0.
int encodeDnsHeader(const tagDNS_HEADER_T& header, std::string& sOut);

/// Returns 12, or -1 for a message that is null or shorter.
int decodeDnsHeader(const char* pMessage, int nSize, tagDNS_HEADER_T& header);
/// Appends the name that stands at `nPosition`. Returns the number of bytes that it occupies there, or -1 when it
/// runs past the end or through more than 127 pointers, as a loop does.
int decodeDnsName(const char* pMessage, int nSize, int nPosition, std::string& sName);
/// `sValue` becomes the dotted address of an A record or the target of a CNAME, and stays for any other type.
/// Returns the record's length, -1 a bad owner or a record past the end, -2 an address of another size than 4 bytes,
/// -3 a bad target.
int decodeAnswerRecord(const char* pMessage, int nSize, int nPosition, std::string& sOwner, std::string& sValue,
                       int& nType);
/// The addresses of `sName` and of the aliases that it leads to; names are compared without ASCII case.
/// Returns 0, -1 a malformed message, -2 no address.
int decodeDnsResponse(const std::string& sName, const std::string& sMessage, std::vector<std::string>& vecAddresses);

}  // namespace quarn
