#include "quarn/net/dnsmessage.h"

#include "quarn/text/bytes.h"
#include "support/support.h"

namespace {

using namespace quarn;
using support::fromHex;
using support::toHex;
using testing::ElementsAre;

/// The answer to "ab.c": a stranger's address, an alias, a text record, and two addresses of the alias.
const std::string kResponse = fromHex(
    "123481800001000500000000"
    "02616201630000010001"
    "017800000100010000003c000409090909"
    "c00c000500010000003c000603777777c00c"
    "c033001000010000003c00020178"
    "c033000100010000003c00040a000002"
    "c033000100010000003c0004c0a801ff");
constexpr int kFirstRecord = 22, kAliasRecord = 39, kTextRecord = 57;

/// On a block of exactly the message's size, so that the address sanitizer sees a read past its end.
int nameAt(const std::string& message, int position, std::string& name) {
    const std::vector<char> block(message.begin(), message.end());
    return decodeDnsName(block.data(), static_cast<int>(block.size()), position, name);
}

struct Record {
    Record(const std::string& message, int position) {
        const std::vector<char> block(message.begin(), message.end());
        result = decodeAnswerRecord(block.data(), static_cast<int>(block.size()), position, owner, value, type);
    }

    std::string owner = "old", value = "old";
    int type = 0, result = 0;
};

TEST(DnsMessage, QueryBytesAndLimits) {
    std::string query;
    for (const char* host : {"ab.c", "ab.c."}) {
        ASSERT_EQ(buildDnsQuery(host, query), 0);
        EXPECT_EQ(toHex(query.substr(2)), "0100000100000000000002616201630000010001");
    }
    const std::string label(63, 'a');
    const std::string longest = label + "." + label + "." + label + "." + label.substr(2);
    EXPECT_EQ(buildDnsQuery(longest, query), 0);
    for (const std::string& host : {std::string(), label + "a", longest + "a", std::string(256 + 3, 'a')}) {
        EXPECT_EQ(buildDnsQuery(host, query), -1) << host;
    }
    EXPECT_EQ(encodeDnsQuestion(".a..b", query), 0);
    EXPECT_EQ(toHex(query), "0001610001620000010001");
}

TEST(DnsMessage, AQueryIdCannotBeToldFromTheOneBefore) {
    // An ID read from a clock is a few steps past the last one.
    int nearby = 0;
    std::string first, second;
    for (int round = 0; round < 64; ++round) {
        ASSERT_EQ(buildDnsQuery("a", first), 0);
        ASSERT_EQ(buildDnsQuery("a", second), 0);
        nearby += static_cast<std::uint16_t>(readBE16(second.data()) - readBE16(first.data())) < 4096;
    }
    EXPECT_LT(nearby, 32);
}

TEST(DnsMessage, HeaderBothWays) {
    std::string bytes(20, 'x');
    EXPECT_EQ(encodeDnsHeader({0xF102, 0x0304, 5, 6, 7, 8}, bytes), 0);
    EXPECT_EQ(toHex(bytes), "f10203040005000600070008");
    tagDNS_HEADER_T header;
    EXPECT_EQ(decodeDnsHeader(bytes.data(), 12, header), 12);
    EXPECT_THAT(header, testing::FieldsAre(0xF102, 0x0304, 5, 6, 7, 8));
    EXPECT_EQ(support::printedBy([&] { EXPECT_EQ(decodeDnsHeader(bytes.data(), 11, header), -1); }),
              "nMessageSize = 11\n");
}

TEST(DnsMessage, Names) {
    const std::tuple<std::string, int, int, std::string> cases[] = {
        {"00", 0, 1, ""},
        {"016100", 0, 3, "a"},
        {"01610003777777c000", 3, 6, "www.a"},
        {"0161000162c000c003", 7, 2, "b.a"},
        {"c000", 0, -1, ""},
        {"0161c0040162c000", 0, -1, ""},
        {"c002", 0, -1, ""},
        {"c0", 0, -1, ""},
        {"0161", 0, -1, ""},
        {"00", 1, -1, ""},
        {"00", -1, -1, ""},
    };
    for (const auto& [message, position, result, expected] : cases) {
        std::string name = ">";
        EXPECT_EQ(nameAt(fromHex(message), position, name), result) << message;
        EXPECT_EQ(name, ">" + expected) << message;
    }
}

TEST(DnsMessage, ADeepChainOfPointersIsRefused) {
    std::string message = fromHex("01610000");
    for (int target = 0; message.size() < 16000; target = static_cast<int>(message.size()) - 2) {
        message += {static_cast<char>(0xC0 | target >> 8), static_cast<char>(target)};
    }
    std::string name;
    EXPECT_EQ(nameAt(message, 2 + 2 * 127, name), 2);
    EXPECT_EQ(name, "a");
    EXPECT_EQ(nameAt(message, 2 + 2 * 128, name), -1);
    EXPECT_EQ(nameAt(message, 15998, name), -1);
}

TEST(DnsMessage, Records) {
    EXPECT_THAT(Record(kResponse, kFirstRecord), testing::FieldsAre("x", "9.9.9.9", 1, 17));
    EXPECT_THAT(Record(kResponse, kAliasRecord), testing::FieldsAre("ab.c", "www.ab.c", 5, 18));
    EXPECT_THAT(Record(kResponse, kTextRecord), testing::FieldsAre("www.ab.c", "old", 6, 14));
    EXPECT_EQ(Record(fromHex("00000100010000003c0003010203"), 0).result, -2);
    EXPECT_EQ(Record(fromHex("00000500010000003c0002c00b"), 0).result, -3);
    EXPECT_EQ(Record(fromHex("00001000010000003cffff00"), 0).result, -1);
}

TEST(DnsMessage, AResponseGivesTheAddressesOfTheNameAndItsAliases) {
    std::vector<std::string> addresses = {"old"};
    EXPECT_EQ(decodeDnsResponse("ab.c", kResponse, addresses), 0);
    EXPECT_THAT(addresses, ElementsAre("10.0.0.2", "192.168.1.255"));
    EXPECT_EQ(decodeDnsResponse("ab.c", std::string(12, '\0'), addresses), -2);
}

TEST(DnsMessage, NamesAreComparedWithoutCase) {
    // www.test is an alias of Panel.Test, whose address is given for panel.test.
    const std::string alias = fromHex(
        "123481800001000200000000"
        "0377777704746573740000010001"
        "c00c000500010000003c000c0550616e656c045465737400"
        "0570616e656c047465737400000100010000003c00040a000009");
    for (const char* name : {"www.test", "WWW.Test"}) {
        std::vector<std::string> addresses;
        EXPECT_EQ(decodeDnsResponse(name, alias, addresses), 0) << name;
        EXPECT_THAT(addresses, ElementsAre("10.0.0.9")) << name;
    }
}

TEST(DnsMessage, AResponseCutAtAnyByteIsRefused) {
    const std::string printed = support::printedBy([] {
        for (std::size_t size = 0; size < kResponse.size(); ++size) {
            const std::string cut = kResponse.substr(0, size);
            std::vector<std::string> addresses;
            EXPECT_EQ(decodeDnsResponse("ab.c", cut, addresses), -1) << size;
            for (int at = 0; at <= std::ssize(cut); ++at) EXPECT_LE(at + Record(cut, at).result, std::ssize(cut));
        }
    });
    EXPECT_THAT(printed, testing::EndsWith("decodeAnswerRecord error -1\n"));
}

}  // namespace
