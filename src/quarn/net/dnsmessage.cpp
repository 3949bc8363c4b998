#include "quarn/net/dnsmessage.h"

#include <algorithm>

#include "quarn/text/address.h"
#include "quarn/text/bytes.h"
#include "quarn/text/print.h"
#include "quarn/text/split.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

using Header = tagDNS_HEADER_T;

constexpr std::uint16_t Header::*kHeaderFields[] = {&Header::nId,      &Header::nFlags,       &Header::nQuestions,
                                                    &Header::nAnswers, &Header::nAuthorities, &Header::nAdditionals};
constexpr int kHeaderSize = 12;
static_assert(sizeof(Header) == kHeaderSize);

constexpr std::uint16_t kRecursionDesired = 0x0100;
constexpr std::string_view kTypeAClassIn{"\0\1\0\1", 4};

constexpr std::size_t kMaxLabelSize = 63;
constexpr std::size_t kMaxNameSize = 255;
constexpr unsigned kPointerTag = 0xC0;
constexpr int kPointerOffsetMask = 0x3FFF;
/// One for each label of the longest name.
constexpr int kMaxPointers = 127;

/// What follows a record's owner: TYPE, CLASS, TTL, RDLENGTH.
constexpr int kDataLengthOffset = 8;
constexpr int kRecordFieldsSize = 10;

std::vector<std::string> labelsOf(const std::string& sHost) {
    std::vector<std::string> labels;
    splitString(sHost, ".", &labels);
    if (!labels.empty() && labels.back().empty()) labels.pop_back();
    return labels;
}

/// Returns the position behind the questions, or -1. Their names are taken as uncompressed.
int skipQuestions(const std::string& sMessage, int nCount) {
    std::size_t at = kHeaderSize;
    for (int question = 0; question < nCount; ++question) {
        while (at < sMessage.size() && sMessage[at] != 0) at += 1 + static_cast<unsigned char>(sMessage[at]);
        at += 1 + kTypeAClassIn.size();
        if (at > sMessage.size()) return -1;
    }
    return static_cast<int>(at);
}

}  // namespace

int buildDnsQuery(const std::string& sHost, std::string& sQuery) {
    const auto isTooLong = [](const std::string& label) { return label.size() > kMaxLabelSize; };
    if (sHost.empty() || std::ranges::any_of(labelsOf(sHost), isTooLong)) return -1;
    std::string question;
    encodeDnsQuestion(sHost, question);
    if (question.size() - kTypeAClassIn.size() > kMaxNameSize) return -1;

    // Whoever can guess the ID can answer in the server's stead.
    char id[sizeof(std::uint16_t)];
    randomBytes(id, sizeof id);
    encodeDnsHeader({.nId = loadBigEndian<std::uint16_t>(id), .nFlags = kRecursionDesired, .nQuestions = 1}, sQuery);
    sQuery += question;
    return 0;
}

int encodeDnsQuestion(const std::string& sHost, std::string& sQuestion) {
    const std::vector<std::string> labels = labelsOf(sHost);
    sQuestion.clear();
    for (const std::string& label : labels) sQuestion.append(1, static_cast<char>(label.size())).append(label);
    sQuestion.append(1, '\0').append(kTypeAClassIn);
    return 0;
}

int encodeDnsHeader(const tagDNS_HEADER_T& header, std::string& sOut) {
    sOut.clear();
    for (const auto field : kHeaderFields) appendBigEndian(header.*field, sOut);
    return 0;
}

int decodeDnsHeader(const char* pMessage, int nSize, tagDNS_HEADER_T& header) {
    if (!pMessage || nSize < kHeaderSize) {
        print("nMessageSize = %d\n", nSize);
        return -1;
    }
    for (const auto field : kHeaderFields) {
        header.*field = loadBigEndian<std::uint16_t>(pMessage);
        pMessage += sizeof(std::uint16_t);
    }
    return kHeaderSize;
}

int decodeDnsName(const char* pMessage, int nSize, int nPosition, std::string& sName) {
    if (!pMessage || nPosition < 0) return -1;
    std::string name;
    int occupied = 0;
    int pointers = 0;
    for (int at = nPosition; at < nSize;) {
        const int length = static_cast<unsigned char>(pMessage[at]);
        if (length == 0) {
            sName += name;
            return pointers > 0 ? occupied : at + 1 - nPosition;
        }
        if ((length & kPointerTag) == kPointerTag) {
            if (nSize - at < 2 || ++pointers > kMaxPointers) return -1;
            if (pointers == 1) occupied = at + 2 - nPosition;
            at = readBE16(pMessage + at) & kPointerOffsetMask;
            continue;
        }
        // At least one more byte follows a label.
        if (nSize - at < length + 2) return -1;
        name.append(pMessage + at + 1, length);
        at += 1 + length;
        if (pMessage[at] != 0) name += '.';
    }
    return -1;
}

int decodeAnswerRecord(const char* pMessage, int nSize, int nPosition, std::string& sOwner, std::string& sValue,
                       int& nType) {
    sOwner.clear();
    const int ownerSize = decodeDnsName(pMessage, nSize, nPosition, sOwner);
    if (ownerSize < 0) return -1;
    const int fields = nPosition + ownerSize;
    if (nSize - fields < kRecordFieldsSize) return -1;
    const int data = fields + kRecordFieldsSize;
    const int dataSize = readBE16(pMessage + fields + kDataLengthOffset);
    if (nSize - data < dataSize) return -1;

    nType = readBE16(pMessage + fields);
    if (nType == kDnsTypeA) {
        if (dataSize != sizeof(std::uint32_t)) return -2;
        uintToIpv4(loadBigEndian<std::uint32_t>(pMessage + data), sValue);
    } else if (nType == kDnsTypeCname) {
        sValue.clear();
        if (decodeDnsName(pMessage, nSize, data, sValue) < 0) return -3;
    } else {
        nType = kDnsTypeOther;
    }
    return ownerSize + kRecordFieldsSize + dataSize;
}

int decodeDnsResponse(const std::string& sName, const std::string& sMessage, std::vector<std::string>& vecAddresses) {
    const auto size = static_cast<int>(sMessage.size());
    Header header;
    if (decodeDnsHeader(sMessage.data(), size, header) < 0) return -1;
    int at = skipQuestions(sMessage, header.nQuestions);
    if (at < 0) return -1;

    // Names are compared without ASCII case, as DNS compares them.
    std::string wanted = toLower(sName);
    vecAddresses.clear();
    for (int record = 0; record < header.nAnswers; ++record) {
        std::string owner, value;
        int type = 0;
        const int length = decodeAnswerRecord(sMessage.data(), size, at, owner, value, type);
        if (length < 0) {
            print("decodeAnswerRecord error %d\n", length);
            return -1;
        }
        at += length;
        if (toLower(owner) != wanted) continue;
        if (type == kDnsTypeA) vecAddresses.push_back(value);
        if (type == kDnsTypeCname) wanted = toLower(value);
    }
    return vecAddresses.empty() ? -2 : 0;
}

}  // namespace quarn
