#include "quarn/text/bytes.h"

#include <cstdlib>

#include "quarn/text/address.h"
#include "support/support.h"

namespace quarn {
namespace {

using namespace std::string_literals;

TEST(Address, Ipv4) {
    const struct {
        std::string text;
        bool isAddress;
        int code;
        unsigned value;
    } cases[] = {
        {"1.2.3.4", true, 0, 0x01020304},
        {"255.255.255.255", true, 0, 0xFFFFFFFF},
        {"010.001.0.9", true, 0, 0x0A010009},
        {"0001.-.-0.9", false, 0, 0x01000009},
        {"1.2.3", false, -1, 0},
        {"1.2.3.4.", false, -1, 0},
        {" 1.2.3.4", false, -2, 0},
        {"1.2..4", false, -2, 0x0102},
        {"1.2.3.4\0"s, false, -2, 0x010203},
        {"256.1.1.1", false, -3, 0},
        {"1.2.3.-1", false, -3, 0x010203},
        {"1.4294967297.3.4", false, -3, 1},
    };
    for (const auto& row : cases) {
        unsigned value = 0;
        EXPECT_EQ(isIPv4(row.text), row.isAddress) << row.text;
        EXPECT_EQ(ipv4ToUint(row.text, &value), row.code) << row.text;
        EXPECT_EQ(value, row.value) << row.text;
    }
    std::string broadcast;
    EXPECT_EQ(getBroadcastAddress("192.168.7.42", broadcast), 0);
    EXPECT_EQ(broadcast, "192.168.7.255");
    EXPECT_EQ(getBroadcastAddress("1.2.3.x", broadcast), -1);
}

TEST(Address, Mac) {
    std::uint64_t value = 0;
    EXPECT_EQ(macToUint64("F0-1A:2bx3C-4d-5E", value), 0);
    EXPECT_EQ(value, 0xF01A2B3C4D5Eu);
    EXPECT_EQ(macToUint64("00-1A-2b-3C-4d-5", value), -1);
    EXPECT_EQ(macToUint64("00-1A-2b-3C-4d-5G", value), -2);
    std::string text;
    uint64ToMac(0xFFFF001A2B3C4D5E, text);
    EXPECT_EQ(text, "00.1a.2b.3c.4d.5e");
}

TEST(Bytes, WordsInEitherOrder) {
    std::string bytes = "\xFF\xFE\x03\x04\x05\x06\x07\x08";
    EXPECT_EQ(readBE16(bytes.data()), 0xFFFE);
    EXPECT_EQ(readBE32(bytes.data()), static_cast<int>(0xFFFE0304));
    EXPECT_EQ(readBE64(bytes.data()), static_cast<std::int64_t>(0xFFFE030405060708));
    EXPECT_EQ(loadLittleEndian<std::uint32_t>(&bytes[1]), 0x050403FEu);
    EXPECT_TRUE(writeBE64(0x1122334455667788, bytes.data()) && writeBE32(0xA1A2A3A4, &bytes[1]) &&
                writeBE16(0xB1B2, bytes.data()));
    storeLittleEndian<std::uint16_t>(0xC1C2, &bytes[6]);
    EXPECT_EQ(support::toHex(bytes), "b1b2a2a3a466c2c1");
    EXPECT_EQ(readBE32(nullptr), 0);
    EXPECT_FALSE(writeBE32(1, nullptr));
}

TEST(Bytes, HexText) {
    std::string text, bytes;
    EXPECT_EQ(bytes2hexReversed("\x01\xAB", text), 4);
    EXPECT_EQ(bytes2hex(nullptr, 1, false, text), -1);
    EXPECT_EQ(text, "ab01");
    EXPECT_EQ(hex2bytes("aBc", bytes), 0);
    EXPECT_EQ(hex2bytes("12x", bytes), -2);
    EXPECT_EQ(bytes, "\x0A\xBC");

    const std::string large = support::noise(500000);
    bytes2hex(large, text);
    EXPECT_TRUE(text == support::toHex(large));
    EXPECT_EQ(hex2bytes(text, bytes), 0);
    EXPECT_TRUE(bytes == large);
}

TEST(Bytes, RandomBytesDifferAndLeaveTheHostsGeneratorAlone) {
    std::srand(7);
    const int expected = std::rand();
    std::srand(7);
    std::string first(32, '\0'), second(32, '\0');
    EXPECT_EQ(randomBytes(first.data(), 32), 32);
    EXPECT_EQ(randomBytes(second.data(), 32), 32);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::rand(), expected);
    EXPECT_EQ(randomBytes(first.data(), 0), -1);
}

TEST(Bytes, Search) {
    const char haystack[] = "a\0aab";
    EXPECT_EQ(memmem(haystack, 5, "ab", 2), haystack + 3);
    EXPECT_EQ(memmem(haystack, 4, "ab", 2), nullptr);
    EXPECT_EQ(memmem(haystack, 5, "", 0), nullptr);
}

}  // namespace
}  // namespace quarn
