/*
 * Compares the checksums with published check values and with zlib, and pins what they return for
 * missing data. The running functions take the previous result as their start, so data may come in
 * pieces. The check bytes and the signature have small cases of their own.
 */
#include "quarn/digest/checksum.h"

#include <zlib.h>

#include "quarn/digest/signature.h"
#include "support/support.h"

namespace {

using namespace quarn;

TEST(Checksums, GiveTheCheckValuesOfTheCrcCatalogueInAnyTwoPieces) {
    const char* digits = "123456789";
    for (int cut = 0; cut <= 9; ++cut) {
        EXPECT_EQ(crc16Update(crc16Sum(digits, cut), digits + cut, 9 - cut), 0x31C3);
        EXPECT_EQ(crc32Update(crc32Sum(digits, cut), digits + cut, 9 - cut), 0xCBF43926);
        EXPECT_EQ(crc64Update(crc64Sum(digits, cut), digits + cut, 9 - cut), 0xE9C6D914C4B8D9CA);
        EXPECT_EQ(adler32Update(adler32Update(1, digits, cut), digits + cut, 9 - cut), 0x091E01DE);
    }
}

TEST(Checksums, AgreeWithZlibOnLongData) {
    // 0xFF bytes make the Adler sums grow fastest, and both halves of the start value below are
    // 65520, the largest remainder modulo 65521. A reduction that comes too late would overflow
    // here.
    for (const std::string& data : {support::noise(100'003), std::string(100'003, '\xFF')}) {
        const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
        EXPECT_EQ(crc32Sum(bytes, data.size()), crc32(0, bytes, data.size()));
        EXPECT_EQ(adler32Update(0xFFF0FFF0, bytes, data.size()), adler32(0xFFF0FFF0, bytes, data.size()));
    }
}

TEST(Checksums, AnswerMissingData) {
    EXPECT_EQ(adler32Update(1, nullptr, 0), 0xFFFFFFFF);
    EXPECT_EQ(adler32Update(1, "a", -1), 0xFFFFFFFF);
    EXPECT_EQ(crc16Update(7, nullptr, 3), 7);
    EXPECT_EQ(crc32Update(7, nullptr, 3), 7);
    EXPECT_EQ(crc32Update(7, "a", -1), 7);
    EXPECT_EQ(crc32Sum(nullptr, 3), 0xFFFFFFFF);
    EXPECT_EQ(crc64Update(7, nullptr, 3), 7);
}

TEST(CheckBytes, XorAllBytes) {
    char check = 'x';
    EXPECT_EQ(xorCheckByte("", &check), -1);
    EXPECT_EQ(xorCheckByte(nullptr, 1, &check), -1);
    EXPECT_EQ(xorCheckByte("a", nullptr), -1);
    EXPECT_EQ(xorCheckByte("\x81\x03\x10", 3, &check), 0);
    EXPECT_EQ(check, '\x92');
}

TEST(CheckBytes, FoldTheMillionsAndTheRest) {
    // In 100'000'007 the millions are 100 and the rest is 7; 100 / 7 is 14 with 2 left over, so
    // the check is 16. 0x1FF folds to 0x01 + 0xFF = 0x100 and then to 1. Of 0x100000005 just the
    // low 32 bits count.
    const std::pair<std::uint64_t, unsigned> cases[] = {
        {0, 0},
        {999'999, 0},
        {1'000'000, 1},
        {100'000'007, 14 + 2},
        {0x1FF * 1'000'000ULL, 1},
        {0xFFFFFFFF * 1'000'000ULL, 0xFF},
        {0x100000005 * 1'000'000ULL, 5},
    };
    for (const auto& [value, check] : cases) EXPECT_EQ(appendCheckByte(value), value << 8 | check) << value;
}

TEST(Signature, HashesTheDistinctValuesInOrder) {
    std::string signature;
    // "z" occurs twice but counts once, and "b" is sorted in among the values.
    EXPECT_EQ(makeSignature({{"1", "z"}, {"2", "a"}, {"3", "z"}}, "b", signature), 0);
    EXPECT_EQ(signature, "c6f0b5031eae2c5a7eb96e4dea09b301");  // md5sum three times, from "abz".
}

}  // namespace
