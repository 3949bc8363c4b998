#include <array>
#include <set>

#include "quarn/digest/md5.h"
#include "quarn/secure/scramble.h"
#include "quarn/secure/xxtea.h"
#include "support/support.h"

namespace {

using namespace quarn;
using support::fromHex;
using support::noise;
using support::toHex;

constexpr std::uint32_t kKey[4] = {1, 2, 3, 4};

std::string with(std::string bytes, std::size_t at, std::string_view replacement) {
    return bytes.replace(at, replacement.size(), replacement);
}

TEST(Xxtea, GivesThePublishedVectors) {
    using Words = std::array<std::uint32_t, 2>;
    const struct {
        std::uint32_t key[4];
        Words plain, secret;
    } cases[] = {
        {{}, {}, {0x053704AB, 0x575D8C80}},
        {{0x08040201, 0x80402010, 0xF8FCFEFF, 0x80C0E0F0}, {0xF8FCFEFF, 0x80C0E0F0}, {0xC007378C, 0xC4CC7F1C}},
    };
    for (const auto& row : cases) {
        Words words = row.plain;
        EXPECT_EQ(xxtea(words.data(), 2, row.key), 0);
        EXPECT_EQ(words, row.secret);
        EXPECT_EQ(xxtea(words.data(), -2, row.key), 0);
        EXPECT_EQ(words, row.plain);
    }
}

TEST(Xxtea, NeedsTwoWords) {
    std::uint32_t word = 7;
    for (const int count : {1, -1, 0}) {
        EXPECT_EQ(xxtea(&word, count, kKey), count == 0 ? -1 : 0);
        EXPECT_EQ(word, 7);
    }
    EXPECT_EQ(xxtea(nullptr, 2, kKey), -1);
}

// Twenty bytes need no random padding. The expected envelope was worked out in Python.
TEST(Envelope, HasItsLayoutAndItsKeyFromThePassPhrase) {
    std::string envelope, data;
    EXPECT_EQ(xxteaEnvelopeWithPassphrase("twenty bytes of data", "phrase", envelope, true), 0);
    EXPECT_EQ(toHex(envelope), "5045414900000001000000189c1a74d0f4884932d2ce0db65a9426bfb88c9acb404b9a8d426827af");
    EXPECT_EQ(xxteaEnvelopeWithPassphrase(envelope + "xyz", "phrase", data, false), 0);
    EXPECT_EQ(data, "twenty bytes of data");

    EXPECT_THAT(
        support::printedBy([&] { EXPECT_EQ(xxteaEnvelopeWithPassphrase(envelope, "wrong", data, false), -41); }),
        testing::MatchesRegex("[0-9]+,24\n"));
    EXPECT_EQ(xxteaEnvelopeWithPassphrase("", "phrase", data, true), -1);
    EXPECT_EQ(xxteaEnvelopeWithPassphrase("data", "", data, true), -1);
}

TEST(Envelope, RoundsItsBlockUpToEightBytes) {
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 24}, {4, 24}, {5, 32}, {1001, 1024}};
    for (const auto& [length, size] : cases) {
        std::string data = noise(length);
        EXPECT_EQ(xxteaEnvelope(data, kKey, data, true), 0);
        EXPECT_EQ(data.size(), size);
        EXPECT_EQ(xxteaEnvelope(data, kKey, data, false), 0);
        EXPECT_EQ(data, noise(length));
    }
}

TEST(Envelope, RefusesDamage) {
    std::string good, output = "old";
    ASSERT_EQ(xxteaEnvelope("some data", kKey, good, true), 0);
    const std::pair<std::string, int> cases[] = {
        {good.substr(0, 16), -3},
        {with(good, 3, "J"), -4},
        {with(good, 7, "\2"), -5},
        {with(good, 8, fromHex("00000000")), -6},
        {with(good, 8, fromHex("0000000c")), -6},
        {with(good, 8, fromHex("fffffff8")), -6},
        {good.substr(0, good.size() - 1), -6},
    };
    for (const auto& [envelope, result] : cases)
        EXPECT_EQ(xxteaEnvelope(envelope, kKey, output, false), result) << toHex(envelope);
    for (std::size_t at = 12; at < good.size(); ++at) {
        std::string damaged = good;
        damaged[at] ^= 1;
        EXPECT_EQ(xxteaEnvelope(damaged, kKey, output, false), -8) << at;
    }
    EXPECT_EQ(xxteaEnvelope(good, nullptr, output, false), -1);
    EXPECT_EQ(xxteaEnvelope("data", nullptr, output, true), -1);
    EXPECT_EQ(output, "old");
}

TEST(Scrambler, HasItsFormAndNoticesDamage) {
    const std::string plain("Hello, \xFF\0", 9);
    std::string scrambled, output;
    EXPECT_EQ(scrambleBytes(plain, scrambled), 0);
    EXPECT_EQ(toHex(scrambled), "0000000905eb24ca3cc246b8473a");  // Worked out in Python.
    EXPECT_EQ(descrambleBytes(scrambled, output), 0);
    EXPECT_EQ(output, plain);

    EXPECT_EQ(descrambleBytes(scrambled.substr(0, 4), output), -1);
    EXPECT_EQ(descrambleBytes(with(scrambled, 0, "\1"), output), -1);
    EXPECT_EQ(descrambleBytes(with(scrambled, 3, "\10"), output), -2);
    output.clear();
    scrambled[4] ^= 1;
    EXPECT_EQ(descrambleBytes(scrambled, output), -3);
    EXPECT_EQ(output.substr(1), plain.substr(1));

    EXPECT_EQ(scrambleBytes("", output), -1);
    EXPECT_EQ(scrambleBytes(std::string(1 << 24, 'a'), output), -1);
}

TEST(PvtBase64, KeepsItsAlphabet) {
    std::string alphabet, fingerprint;
    ASSERT_EQ(pvtBase64Alphabet(alphabet), 0);
    EXPECT_EQ(std::set(alphabet.begin(), alphabet.end()).size(), 64);
    EXPECT_THAT(alphabet, testing::MatchesRegex("[-_0-9A-Za-z]{64}"));
    md5Hex(alphabet, fingerprint);
    EXPECT_EQ(fingerprint, "57a56c671080fdcf6d01ad011c95adfe") << "stored texts would no longer be readable";
}

TEST(PvtBase64, IsRfc4648InAnotherAlphabet) {
    const std::string standard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
    std::string alphabet;
    pvtBase64Alphabet(alphabet);
    alphabet += '=';
    std::pair<std::string, std::string> cases[] = {
        {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xFF\xFE\xFD\xFC", "//79/A=="}};
    for (auto& [bytes, padded] : cases) {
        for (char& digit : padded) digit = alphabet[standard.find(digit)];
        for (const bool pad : {true, false}) {
            const std::string expected = pad ? padded : padded.substr(0, padded.find('='));
            std::string text, back;
            EXPECT_EQ(pvtBase64Encode(bytes, text, pad), std::ssize(expected));
            EXPECT_EQ(text, expected);
            EXPECT_EQ(pvtBase64Decode(text, back), std::ssize(bytes));
            EXPECT_EQ(back, bytes);
        }
    }
}

TEST(PvtBase64, StopsAtPaddingAndRefusesOtherCharacters) {
    std::string output = "old";
    EXPECT_EQ(pvtBase64Encode("", output, true), -1);
    EXPECT_EQ(pvtBase64Decode("", output), -1);
    EXPECT_EQ(pvtBase64Decode("abcd ", output), -3);
    EXPECT_EQ(pvtBase64Decode(std::string("ab\0", 3), output), -3);
    EXPECT_EQ(output, "old");
    EXPECT_EQ(pvtBase64Decode("ab= ?", output), 1);
    EXPECT_EQ(pvtBase64Decode("a", output), 0);
    EXPECT_EQ(output, "");
}

}  // namespace
