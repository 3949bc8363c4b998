/*
 * Holds MD5, the SHA family and HMAC against published examples and against OpenSSL, which acts as
 * the judge on generated data. The one-call functions and the init, update and final functions are
 * both covered, the latter with data cut into pieces of different sizes. Lengths are chosen around
 * the 64 and 128 byte blocks, where padding and buffering change. The tests also pin the error
 * codes and that an output is left alone when a call is refused.
 */
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

#include "quarn/digest/hmac.h"
#include "quarn/digest/md5.h"
#include "quarn/digest/sha.h"
#include "quarn/digest/shacore.h"
#include "support/support.h"

namespace {

using namespace quarn;
using support::noise;
using support::toHex;

// Pairs the number that selects a digest with OpenSSL's function for the same one. 1 and 160 both
// mean SHA-1.
const struct {
    int number;
    const EVP_MD* (*judge)();
} kShas[] = {{1, EVP_sha1},     {160, EVP_sha1},   {224, EVP_sha224},
             {256, EVP_sha256}, {384, EVP_sha384}, {512, EVP_sha512}};

// HMAC() takes the message as unsigned char. The pointer is valid as long as the string lives and
// is not changed.
const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// OpenSSL reports the real length in `size`, and just that part of the buffer is returned, as raw
// bytes that may include NUL.
std::string opensslDigest(const EVP_MD* kind, const std::string& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EXPECT_TRUE(EVP_Digest(data.data(), data.size(), digest, &size, kind, nullptr));
    return {digest, digest + size};
}

std::string opensslHmac(const EVP_MD* kind, const std::string& message, const std::string& key) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EXPECT_TRUE(HMAC(kind, key.data(), key.size(), bytesOf(message), message.size(), mac, &size));
    return {mac, mac + size};
}

// Feeds the data in steps of `piece`, the last one shorter if need be: 1000 bytes in pieces of 300
// make 300, 300, 300 and 100. `size` must be the length of the digest, since finish() writes into
// a string of that size. The functions are `auto` because the context types differ.
template <class Context>
std::string hashInPieces(auto init, auto update, auto finish, std::size_t size, std::string_view data,
                         std::size_t piece) {
    Context context;
    init(&context);
    for (std::size_t at = 0; at < data.size(); at += piece)
        update(&context, &data[at], std::min(piece, data.size() - at));
    std::string digest(size, '\0');
    finish(&context, digest.data());
    return digest;
}

TEST(Md5, PassesTheSuiteOfRfc1321) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, expected] : cases) {
        std::string hex = "old";
        EXPECT_EQ(md5Hex(message, hex), 0);
        EXPECT_EQ(hex, expected);
        EXPECT_EQ(md5Hex(message.data(), message.size(), hex), 0);
        EXPECT_EQ(hex, expected);
    }
}

TEST(Md5, TakesNoDataAsTheEmptyMessageButNeedsAnOutput) {
    // Null and a negative length both give the digest of the empty message, whereas the SHA
    // functions refuse missing data.
    std::string ofNull, ofNegative;
    EXPECT_EQ(md5Hex(nullptr, 5, ofNull), 0);
    EXPECT_EQ(md5Hex("abc", -1, ofNegative), 0);
    EXPECT_EQ(ofNull, "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ofNegative, ofNull);
    EXPECT_EQ(md5Raw("abc", nullptr), -1);
}

TEST(Md5, CarriesItsBitCountIntoTheHighWord) {
    MD5_CTX context;
    MD5Init(&context);
    // The count is in bits and stands 512 below 2^32. 65 bytes add 520 bits, so the low word wraps
    // to 8 and the high word becomes 1. The value is a multiple of 512, which matches the empty
    // block buffer after MD5Init().
    context.count[0] = 0xFFFFFE00;
    MD5Update(&context, noise(65).data(), 65);
    EXPECT_THAT(context.count, testing::ElementsAre(8, 1));
}

TEST(Md5, CopiesWholeWords) {
    std::uint32_t words[3] = {};
    // Five bytes are rounded up to two words, lowest byte first, so eight bytes must be readable.
    // The third word shows that nothing is written beyond them.
    MD5Decode(words, "\1\2\3\4\5\6\7\10", 5);
    EXPECT_THAT(words, testing::ElementsAre(0x04030201, 0x08070605, 0));
}

using Md5File = support::InTempFolder;

TEST_F(Md5File, HashesTheRangeThatTheFileHas) {
    const std::string content = noise(5'000'100);
    support::put("big", content);
    const struct {
        long long offset, length;
    } cases[] = {{0, 0}, {7, 5'000'000}, {0, 4 << 20}, {3, 10}, {5'000'096, 10}, {5'000'100, -1}};
    // A length of 0 or less means up to the end of the file. From 5'000'096 just 4 of the 10 bytes
    // exist, and these are hashed without an error. The offset 5'000'100 is the end itself and
    // gives the empty message with a count of 0.
    for (const auto& range : cases) {
        const std::string part = content.substr(range.offset, range.length > 0 ? range.length : std::string::npos);
        std::string hex;
        long long hashed = -1;
        EXPECT_EQ(md5File("big", range.offset, range.length, hex, &hashed), 0);
        EXPECT_EQ(hex, toHex(opensslDigest(EVP_md5(), part))) << range.offset << '+' << range.length;
        EXPECT_EQ(hashed, std::ssize(part));
    }

    std::string hex, raw(kMd5Size, '\0');
    EXPECT_EQ(md5File("big", hex), 0);
    EXPECT_EQ(md5File("big", raw.data()), 0);
    EXPECT_EQ(raw, opensslDigest(EVP_md5(), content));
    EXPECT_EQ(hex, toHex(raw));
}

TEST_F(Md5File, RefusesWhatItCannotRead) {
    support::put("four", "1234");
    std::string hex = "old";
    EXPECT_EQ(md5File("four", -1, 0, hex, nullptr), -1);
    EXPECT_EQ(md5File("four", nullptr), -1);
    EXPECT_EQ(support::printedBy([&] { EXPECT_EQ(md5File("missing", hex), -2); }), "readFile64 error -102\n");
    // An offset behind the end is an error, unlike one exactly at the end.
    EXPECT_EQ(support::printedBy([&] { EXPECT_EQ(md5File("four", 5, 0, hex, nullptr), -2); }),
              "readFile64 error -102\n");
    EXPECT_EQ(hex, "old");
}

TEST(Sha, GivesTheExamplesOfFips180) {
    // 56 bytes leave no room for the padding and the 64-bit length in a block of 64, so SHA-1 and
    // SHA-256 need a second one.
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", million(1'000'000, 'a');
    const std::tuple<int, std::string, std::string> cases[] = {
        {1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {1, twoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {256, twoBlocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {256, million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {384, "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {512, "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    };
    for (const auto& [number, message, expected] : cases) {
        std::string digest;
        EXPECT_EQ(shaDigest(number, message, digest), 0);
        EXPECT_EQ(toHex(digest), expected);
    }
}

TEST(Digests, AgreeWithOpensslAtEveryLengthAroundTheBlocks) {
    // Goes past two blocks of 128 bytes and four of 64, so each padding case occurs. It starts at
    // 1 because shaDigest() refuses an empty message. The length is also passed as the second
    // argument of noise(), to vary the data.
    for (int length = 1; length <= 260; ++length) {
        const std::string message = noise(length, length);
        std::string digest;
        md5Digest(message, digest);
        ASSERT_EQ(digest, opensslDigest(EVP_md5(), message)) << length;
        for (const auto& sha : kShas) {
            ASSERT_EQ(shaDigest(sha.number, message, digest), 0);
            ASSERT_EQ(digest, opensslDigest(sha.judge(), message)) << sha.number << ' ' << length;
            // shaDigestRaw() does not know 224 and would answer -63.
            if (sha.number == 224) continue;
            char raw[64];
            int size = 0;
            ASSERT_EQ(shaDigestRaw(sha.number, message.data(), length, raw, &size), 0);
            ASSERT_EQ(std::string(raw, size), digest);
        }
    }
}

TEST(Digests, DoNotDependOnThePieces) {
    const std::string data = noise(1000);
    // Sizes just below, at and above the 64 byte block, plus one whole block of SHA-384 and one
    // size that spans several blocks.
    for (const std::size_t piece : {1, 7, 63, 64, 65, 128, 300}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(hashInPieces<MD5_CTX>(MD5Init, MD5Update, MD5Final, 16, data, piece), opensslDigest(EVP_md5(), data));
        EXPECT_EQ(hashInPieces<Sha1Context>(sha1Init, sha1Update, sha1Final, 20, data, piece),
                  opensslDigest(EVP_sha1(), data));
        EXPECT_EQ(hashInPieces<Sha256Context>(sha256Init, sha256Update, sha256Final, 32, data, piece),
                  opensslDigest(EVP_sha256(), data));
        EXPECT_EQ(hashInPieces<Sha384Context>(sha384Init, sha384Update, sha384Final, 48, data, piece),
                  opensslDigest(EVP_sha384(), data));
    }
}

TEST(Sha, RefusesWithoutTouchingTheOutput) {
    std::string digest = "old";
    int size = 7;
    EXPECT_EQ(shaDigest(256, "", digest), -1);
    // -63 stands for an unknown digest number, -1 for missing data or a missing output.
    EXPECT_EQ(shaDigest(255, "abc", digest), -63);
    EXPECT_EQ(shaDigestRaw(256, nullptr, 3, digest.data(), &size), -1);
    EXPECT_EQ(shaDigestRaw(256, "abc", 0, digest.data(), &size), -1);
    EXPECT_EQ(shaDigestRaw(256, "abc", 3, nullptr, &size), -1);
    EXPECT_EQ(shaDigestRaw(224, "abc", 3, digest.data(), &size), -63);
    EXPECT_EQ(shaDigestRaw(0, "abc", 3, digest.data(), &size), -63);
    EXPECT_EQ(digest, "old");
    EXPECT_EQ(size, 7);

    // Exactly the 20 bytes of a SHA-1 digest. The pointer for the size may be null.
    char raw[20];
    EXPECT_EQ(shaDigestRaw(1, "abc", 3, raw, nullptr), 0);
}

// The five-bit messages of RFC 6234, with bits below them that must not count.
TEST(Sha2, EndsAMessageWithinAByte) {
    std::string digest(32, '\0');
    Sha256Context small;
    sha256Init(&small);
    // 0x68 is 01101000 in binary, so the message is 01101 and the three bits set by 3 lie below
    // it. FinalBits() ends the message; Final() then delivers the digest.
    EXPECT_EQ(sha256FinalBits(&small, 0x68 | 3, 5), kShaSuccess);
    EXPECT_EQ(sha256Final(&small, digest.data()), kShaSuccess);
    EXPECT_EQ(toHex(digest), "d6d3e02a31a84a8caa9718ed6c2057be09db45e7823eb5079ce7a573a3760f95");

    digest.resize(48);
    Sha384Context large;
    sha384Init(&large);
    EXPECT_EQ(sha384FinalBits(&large, 0x10 | 7, 5), kShaSuccess);
    EXPECT_EQ(sha384Final(&large, digest.data()), kShaSuccess);
    EXPECT_EQ(toHex(digest),
              "8d17be79e32b6718e07d8a603eb84ba0478f7fcfd1bb93995f7d1149e09143ac1ffcfc56820e469f3878d957a15a3fe4");
}

TEST(Sha2, KeepsAFailureUntilTheNextInit) {
    Sha256Context context;
    std::string first(32, '\0'), second = first;
    EXPECT_EQ(sha256Init(nullptr), kShaNull);
    sha256Init(&context);
    EXPECT_EQ(sha256Update(&context, nullptr, 0), kShaSuccess);
    // A null argument is reported but not kept, so the context goes on working and Final() below
    // still gives the digest of the empty message.
    EXPECT_EQ(sha256Update(&context, nullptr, 1), kShaNull);
    EXPECT_EQ(sha256Final(&context, nullptr), kShaNull);
    EXPECT_EQ(sha256Final(&context, first.data()), kShaSuccess);
    // Calling Final() again repeats the digest. Adding data after it is an error, and that one is
    // kept.
    EXPECT_EQ(sha256Final(&context, second.data()), kShaSuccess);
    EXPECT_EQ(first, opensslDigest(EVP_sha256(), ""));
    EXPECT_EQ(second, first);
    EXPECT_EQ(sha256Update(&context, "a", 1), kShaStateError);
    EXPECT_EQ(sha256Final(&context, first.data()), kShaStateError);

    sha256Init(&context);
    // Eight bits would be a whole byte, which belongs in Update(). The refusal sticks, so the
    // valid call after it fails with the same code.
    EXPECT_EQ(sha256FinalBits(&context, 0, 8), kShaBadParam);
    EXPECT_EQ(sha256Update(&context, "a", 1), kShaBadParam);

    sha256Init(&context);
    // Sets the 64-bit count to 16 below its limit of 2^64. The first byte adds 8 bits and still
    // fits; the second would bring it to 2^64, which the two words cannot hold.
    context.bitsHigh = UINT32_MAX;
    context.bitsLow = UINT32_MAX - 15;
    EXPECT_EQ(sha256Update(&context, "a", 1), kShaSuccess);
    EXPECT_EQ(sha256Update(&context, "a", 1), kShaInputTooLong);
    EXPECT_EQ(sha256Final(&context, first.data()), kShaInputTooLong);
}

TEST(Hmac, GivesTheValuesOfRfc4231) {
    const std::string question = "what do ya want for nothing?";
    // 131 bytes exceed both block sizes, so the key is hashed before use with SHA-256 as well as
    // with SHA-384.
    const std::string longKey(131, '\xAA'), advice = "Test Using Larger Than Block-Size Key - Hash Key First";
    const std::tuple<int, std::string, std::string, std::string> cases[] = {
        {224, "Jefe", question, "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44"},
        {256, "Jefe", question, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {384, "Jefe", question,
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
        {512, "Jefe", question,
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
         "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
        {256, longKey, advice, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {384, longKey, advice,
         "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
    };
    for (const auto& [number, key, message, expected] : cases) {
        std::string mac;
        EXPECT_EQ(hmacSha(number, message, key, mac), 0);
        EXPECT_EQ(toHex(mac), expected);
    }
}

TEST(Hmac, AgreesWithOpensslForKeysAroundTheBlocks) {
    const std::string message = noise(200);
    // 64 and 128 fill a block exactly and are used as they are; one byte more makes the key be
    // hashed first. 65 and 128 also tell the digests with small blocks from those with large ones.
    for (const int keyLength : {1, 64, 65, 128, 129}) {
        const std::string key = noise(keyLength, 2);
        std::string mac;
        EXPECT_EQ(hmacMd5(message, key, mac), 0);
        EXPECT_EQ(mac, opensslHmac(EVP_md5(), message, key)) << keyLength;
        for (const auto& sha : kShas) {
            EXPECT_EQ(hmacSha(sha.number, message, key, mac), 0);
            EXPECT_EQ(mac, opensslHmac(sha.judge(), message, key)) << sha.number << ' ' << keyLength;
        }
    }
}

// This variant works with a block of 64 bytes even for SHA-384 and SHA-512, whose own block has
// 128. OpenSSL's HMAC() gives other values there, so the expected code is put together by hand
// from plain digests.
TEST(Hmac, FixedBlockHas64BytesForEveryDigest) {
    const std::string message = noise(200);
    for (const auto& sha : kShas) {
        for (const int keyLength : {1, 64, 65, 128}) {
            const std::string key = noise(keyLength, 2);
            std::string mac;
            // A key over 64 bytes has to be hashed first, and for 224 that step fails with -3.
            // Shorter keys work.
            const bool refused = sha.number == 224 && keyLength > 64;
            EXPECT_EQ(hmacShaFixedBlock(sha.number, message, key, mac), refused ? -3 : 0);
            if (refused) continue;

            std::string inner = keyLength > 64 ? opensslDigest(sha.judge(), key) : key;
            // Fills up with zeros to the block size. The copy for the outer key has to be made
            // before the XOR with 0x36, as both start from the same padded key.
            inner.resize(64);
            std::string outer = inner;
            for (char& byte : inner) byte ^= 0x36;
            for (char& byte : outer) byte ^= 0x5C;
            EXPECT_EQ(mac, opensslDigest(sha.judge(), outer + opensslDigest(sha.judge(), inner + message)))
                << sha.number << ' ' << keyLength;
        }
    }
}

TEST(Hmac, RefusesEmptyArgumentsAndUnknownDigests) {
    std::string mac = "old";
    for (const auto hmac : {hmacSha, hmacShaFixedBlock}) {
        // Message and key are both empty; the message is checked first and decides the code.
        EXPECT_EQ(hmac(256, "", "", mac), -1);
        EXPECT_EQ(hmac(256, "message", "", mac), -2);
        // The unknown digest shows up at different steps: a key of 65 bytes must be hashed first
        // and fails there with -3, while one of 64 bytes is used directly, so the message hash
        // fails with -4.
        EXPECT_EQ(hmac(2, "message", noise(65), mac), -3);
        EXPECT_EQ(hmac(2, "message", noise(64), mac), -4);
    }
    EXPECT_EQ(hmacMd5("", "", mac), -1);
    EXPECT_EQ(hmacMd5("message", "", mac), -2);
    EXPECT_EQ(mac, "old");
}

}  // namespace
