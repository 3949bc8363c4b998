#include "quarn/net/payload.h"

#include "support/support.h"

namespace {

using namespace quarn;
using namespace std::string_literals;
using Pairs = std::map<std::string, std::string>;

TEST(Payload, PercentDecodeDropsAStrayPercentSign) {
    const Pairs cases = {{"a%41+b", "aA b"}, {"100%", "100"},           {"%G1x", "G1x"},  {"%4", "4"},
                         {"%%41", "A"},      {"%00%fF%2B", "\0\xFF+"s}, {"%2541", "%41"}, {"", ""}};
    for (const auto& [text, decoded] : cases) EXPECT_EQ(percentDecode(text), decoded) << text;
}

TEST(Payload, PairsEndAtTheFirstBadPiece) {
    const std::tuple<std::string, int, Pairs> cases[] = {
        {"a = 1 &\tb=2=3", 2, {{"a", "1"}, {"b", "2=3"}}},
        {"a=1&a=2", 1, {{"a", "1"}}},
        {"a=\xFF\xFE", 1, {{"a", "\xFF\xFE"}}},
        {"a=1&", -1, {{"a", "1"}}},
        {"a&b=1", -1, {}},
        {"a= ", -1, {}},
        {" =1", -1, {}},
        {"", -1, {}},
    };
    for (const auto& [text, result, expected] : cases) {
        Pairs pairs = {{"old", "gone"}};
        EXPECT_EQ(parseKeyValuePairs(text, pairs), result) << text;
        EXPECT_EQ(pairs, expected) << text;
    }
}

TEST(Payload, Checksum) {
    const std::pair<std::string, int> cases[] = {
        {support::fromHex("0001f203f4f5f6f7"), 0x220D},  // RFC 1071, section 3
        {support::fromHex("01"), 0xFFFE},
        {support::fromHex("ffffffff0001"), 0xFFFE},  // The fold carries again.
        {std::string(1 << 20, '\xFF'), 0},           // The sum is beyond 32 bits.
    };
    int checksum = -1;
    for (const auto& [data, expected] : cases) {
        EXPECT_EQ(calcChecksum(data, checksum), 0);
        EXPECT_EQ(checksum, expected);
    }
    EXPECT_EQ(calcChecksum("", checksum), -1);
    EXPECT_EQ(calcChecksum(nullptr, 4), -1);
}

}  // namespace
