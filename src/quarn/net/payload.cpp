#include "quarn/net/payload.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "quarn/text/bytes.h"
#include "quarn/text/numbers.h"
#include "quarn/text/split.h"
#include "quarn/text/strings.h"

namespace quarn {

std::string percentDecode(const std::string& sText) {
    std::string decoded;
    for (std::size_t at = 0; at < sText.size(); ++at) {
        if (sText[at] != '%') {
            decoded += sText[at] == '+' ? ' ' : sText[at];
        } else if (at + 2 < sText.size() && isHex(sText[at + 1]) && isHex(sText[at + 2])) {
            decoded += static_cast<char>(hexDigitValue(sText[at + 1]) * 16 + hexDigitValue(sText[at + 2]));
            at += 2;
        }
    }
    return decoded;
}

int parseKeyValuePairs(const std::string& sText, std::map<std::string, std::string>& mapPairs) {
    std::vector<std::string> pieces;
    splitString(sText, "&", &pieces);
    mapPairs.clear();
    for (const std::string_view piece : pieces) {
        const std::size_t equals = piece.find('=');
        if (equals == piece.npos) return -1;
        const std::string_view key = trimView(piece.substr(0, equals));
        const std::string_view value = trimView(piece.substr(equals + 1));
        if (key.empty() || value.empty()) return -1;
        mapPairs.emplace(key, value);
    }
    return static_cast<int>(mapPairs.size());
}

int calcChecksum(const unsigned char* pData, int nLength) {
    if (!pData || nLength < 1) return -1;
    std::uint64_t sum = nLength % 2 ? pData[nLength - 1] : 0;
    for (int at = 0; at < nLength - 1; at += 2) sum += loadBigEndian<std::uint16_t>(pData + at);
    while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<int>(sum ^ 0xFFFF);
}

int calcChecksum(const unsigned char* pData, int nLength, int& nChecksum) {
    const int checksum = calcChecksum(pData, nLength);
    if (checksum < 0) return -1;
    nChecksum = checksum;
    return 0;
}

int calcChecksum(const std::string& sData, int& nChecksum) {
    return calcChecksum(reinterpret_cast<const unsigned char*>(sData.data()), lengthOf(sData), nChecksum);
}

}  // namespace quarn
