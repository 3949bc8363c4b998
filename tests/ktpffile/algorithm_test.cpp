/*
 * Checks the key, random fill, text field and file check routines that containers are built from,
 * against known values and at the edges of their ranges. The first argument of most routines is a
 * number that selects the work: with 0 they compute, and the table of other numbers and bad
 * arguments shows what they return and print instead. The last test packs a real container with
 * CPackFile and damages it one bit at a time.
 */
#include "ktpffile/algorithm.h"

#include <numeric>
#include <set>

#include "ktpffile/packfile.h"
#include "ktpffile/settings.h"
#include "support/support.h"

namespace {

using namespace support;
using Algorithm = InTempFolder;

// The 64 characters run from the blank, 32, to the underscore, 95, and stand in for the random
// text so that the keys can be repeated.
std::string knownRandom() {
    std::string random(64, '\0');
    std::iota(random.begin(), random.end(), ' ');
    return random;
}

TEST_F(Algorithm, DerivesTheKnownKeys) {
    // The last eight of the bytes given in hex are 1700000000000000 in little-endian order, the
    // number that algorithmUsrKey gets below.
    const std::string plainPart = "KTPF" + fromHex("0100000000401e18240a0600") + knownRandom();
    std::string headKey(16, '\0');
    EXPECT_EQ(algorithmGetHeadKey(0, plainPart.data(), headKey.data()), 0);
    EXPECT_EQ(toHex(headKey), "3f6735f13b694bc12fd48a967b82ab08");

    // The head key does not depend on the key text, so it is checked before the skip.
    if (std::string(ktpf::kKeyText) != "VarneltLogo") GTEST_SKIP() << "the other values are of the default key text";
    std::string block;
    EXPECT_EQ(algorithmUsrKey(0, "", 1700000000000000, knownRandom(), block), 0);
    // 128 hex digits make a block of 64 bytes.
    EXPECT_THAT(toHex(block), AllOf(testing::StartsWith("51fce806f6e3fcb5124d25ca42c84a35"), testing::SizeIs(128)));
}

TEST_F(Algorithm, RandomFillIsEveryPrintableCharacterAndNeverRepeats) {
    std::string first(10000, '\0'), second = first;
    EXPECT_EQ(algorithmProduceRandom(0, first.data(), 10000), 0);
    EXPECT_EQ(algorithmProduceRandom(0, second.data(), 10000), 0);
    EXPECT_NE(first.substr(0, 64), second.substr(0, 64));
    const std::set<char> seen(first.begin(), first.end());
    // A set is sorted, so 95 members from the blank to the tilde must be the whole printable
    // range. In 10000 characters, the chance that one of them is missing is practically nil.
    EXPECT_EQ(std::tuple(seen.size(), *seen.begin(), *seen.rbegin()), std::tuple(95, ' ', '~'));
}

TEST_F(Algorithm, TheLengthByteStopsAt255) {
    for (const auto& [length, told] : {std::pair{0, 0}, {254, 254}, {255, 255}, {256, 255}, {510, 255}}) {
        const std::string text = noise(length);
        std::vector<char> field(512);
        EXPECT_EQ(algorithmUsrOtherInfo(7, text, field.data(), 512), 0);
        // A text of 256 is copied whole although its length byte says 255, so that byte alone does
        // not give the length of a long text.
        EXPECT_EQ(std::string(field.data(), 1 + length), static_cast<char>(told) + text);
        // The field started as zeros, so its last byte shows that the random fill reached the end.
        // After a text of 510 that byte is the whole fill: 512 - 1 - 510 = 1.
        EXPECT_GE(field.back(), ' ');
    }
}

TEST_F(Algorithm, OtherNumbersAndBadArgumentsComputeNothing) {
    std::string text, buffer(768, '-');
    char* const bytes = buffer.data();
    quarn::MD5_CTX digest{};
    const auto payload = [&](int number, const wchar_t* output) {
        return algorithmPayLoadTGZ(number, L".", {}, output, 768, "block", "random", &digest);
    };
    const auto told = [](const std::string& routine, const std::string& number) {
        return "err_" + routine + "_ktpffile/algorithm_" + number + "\r\n";
    };
    // Number 1 of algorithmPayLoadTGZ removes the output file and returns 0, while number 2 fails
    // and leaves it.
    put("deleted", "old");
    put("kept", "old");
    const struct {
        std::function<int()> call;
        int code;
        std::string message = "";
    } cases[] = {
        {[&] { return algorithmProduceRandom(1, bytes, 8); }, 0},
        {[&] { return algorithmProduceRandom(2, bytes, 8); }, -1, "err_algorithmProduceRandom_77\r\n"},
        {[&] { return algorithmUsrKey(-1, "", 1, "random", text); }, 0},
        {[&] { return algorithmUsrKey(0, "", 1, "", text); }, -1, told("algorithmUsrKey", "104")},
        {[&] { return algorithmGetHeadKey(1, bytes, bytes); }, 0},
        {[&] { return algorithmGetHeadKey(2, bytes, bytes); }, -1, told("algorithmGetHeadKey", "30")},
        {[&] { return algorithmEncryptionHeadData(1, bytes, 8, "k", 1); }, 0},
        {[&] { return algorithmEncryptionHeadData(2, nullptr, 8, "k", 0); }, -1},
        {[&] { return algorithmEncryptionHeadData(0, bytes, 8, "k", -1); }, -2,
         told("algorithmEncryptionHeadData", "144")},
        {[&] { return getProduceHeadCheck(1, bytes, bytes, bytes); }, -3},
        {[&] { return getProduceHeadCheck(2, bytes, bytes, bytes); }, -1, told("getProduceHeadCheck", "184")},
        {[&] { return payload(1, L"deleted"); }, 0},
        {[&] { return payload(2, L"kept"); }, -1, told("algorithmPayLoadTGZ", "214")},
        {[&] { return payload(0, L"kept/x"); }, -1, "locateFile64 error -2\n" + told("algorithmPayLoadTGZ", "242")},
        {[&] { return algorithmCheckFile(2, "kept"); }, 0},
        {[&] { return algorithmCheckFile(1, ""); }, -1, told("algorithmCheckFile", "292")},
        {[&] { return algorithmCheckFile(0, "kept"); }, -3, told("algorithmCheckFile", "354")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        EXPECT_EQ(printedBy([&] { EXPECT_EQ(row.call(), row.code); }), row.message);
    }
    // One comparison covers both outputs: the key text must still be empty and the buffer still
    // all dashes.
    EXPECT_EQ(text + buffer, std::string(768, '-'));
    EXPECT_EQ(outputOf("ls -A"), "kept\n");
}

TEST_F(Algorithm, CheckFileNoticesAChangeAnywhere) {
    put("source/a", noise(150000));
    CPackFile container;
    container.init(L"source", {}, L"gü.osf3");
    ASSERT_EQ(container.PackFinish(), 0);
    EXPECT_EQ(algorithmCheckFile(0, "gü.osf3"), 0);

    const std::string good = contentOf("gü.osf3");
    const int size = std::ssize(good);
    // The offsets are the first and last byte of the 768-byte head, the first of the payload, one
    // further in, the payload's last, and the first and last of the 32-byte file check. Noise
    // hardly shrinks, so 65536 still lies inside the file.
    for (const int at : {0, 767, 768, 65536, size - 33, size - 32, size - 1}) {
        std::string bad = good;
        bad[at] ^= 1;
        put("bad", bad);
        EXPECT_EQ(printedBy([&] { EXPECT_EQ(algorithmCheckFile(0, "bad"), -4) << at; }),
                  "err_algorithmCheckFile_ktpffile/algorithm_360\r\n");
    }
}

}  // namespace
