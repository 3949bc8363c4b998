/*
 * Checks the AES code from the block cipher up to whole files, against published vectors, OpenSSL
 * and fixed derived keys. AesCipher supplies the modes and a padding of its own, CRawAes runs CFB
 * over pieces of any size into a callback, and the CPvtAes classes derive key and vector from a
 * pass phrase and a salt. The string and file functions build on these, so their results are
 * compared with OpenSSL's CFB output under the derived key. The file tests also look at converting
 * in place: a staged file takes the input's place after success, and its mode, owner and group are
 * checked on the way.
 */
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/descriptor.h"
#include "quarn/secure/aescipher.h"
#include "quarn/secure/aesfunctions.h"
#include "quarn/secure/pvtaes.h"
#include "quarn/secure/rawaes.h"
#include "support/failingclose.h"
#include "support/openwatch.h"
#include "support/otherusers.h"
#include "support/recorder.h"
#include "support/support.h"

namespace {

using namespace quarn;
using support::contentOf;
using support::fromHex;
using support::noise;
using support::put;
using support::Recorder;
using support::toHex;

// What `CPvtAesV0` derives from "phrase" and "salt".
const std::string kKey = fromHex("a95bd76ee9c2a9d130ad43524be551a262a626e6fc696e9383a59530d59d3f1a");
// The first row of the derivation test compares this and the key with what convert() returns.
// Should the derivation change, the tests that go through opensslCfb() fail with it.
const std::string kIv = fromHex("63c71a66a941c9d6aa363ef747206f05");

const unsigned char* bytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Takes the data by value and encrypts that copy in place.
std::string opensslEncrypt(const std::string& name, const std::string& key, const std::string& iv, std::string data) {
    const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    EXPECT_TRUE(EVP_EncryptInit(context.get(), EVP_get_cipherbyname(name.c_str()), bytesOf(key), bytesOf(iv)));
    int size = 0;
    EXPECT_TRUE(EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(data.data()), &size, bytesOf(data),
                                  data.size()));
    // No final call is made, so in ECB and CBC the length must be a multiple of 16: 17 bytes would
    // yield only 16 and fail here. CFB takes any length.
    EXPECT_EQ(size, std::ssize(data));
    return data;
}

std::string opensslCfb(const std::string& data) { return opensslEncrypt("aes-256-cfb", kKey, kIv, data); }

// Gives vector and counter the same 16 bytes, so one cipher serves each mode. A key of no valid
// length leaves it without a key.
AesCipher cipherWith(const std::string& key, const std::string& iv = kIv) {
    AesCipher cipher;
    cipher.setKey(key.data(), key.size());
    cipher.setIV(iv.data());
    cipher.setCounter(iv.data());
    return cipher;
}

// A sink that fails when called. A step that still succeeds with it has delivered nothing.
int refuse(const char*, int) { return -1; }

// A staged file's name begins with a dot, which none of the names that the tests choose does.
bool isStaged(const std::filesystem::path& path) { return path.filename().string().starts_with('.'); }

TEST(AesCipher, GivesThePublishedVectors) {
    const std::string fipsKey = fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const std::string fipsPlain = fromHex("00112233445566778899aabbccddeeff");
    const std::string spKey = fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const std::string spPlain = fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const std::string spIv = fipsKey.substr(0, 16);
    // Mode, key, plain text and expected result. The rows for modes 2 and 3 agree in their first
    // 16 bytes, as CFB and OFB both begin by combining the text with the encrypted vector, and
    // differ from the second block on.
    const std::tuple<int, std::string, std::string, std::string> cases[] = {
        // FIPS-197, appendix C
        {0, fipsKey.substr(0, 16), fipsPlain, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {0, fipsKey.substr(0, 24), fipsPlain, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {0, fipsKey, fipsPlain, "8ea2b7ca516745bfeafc49904b496089"},
        // SP 800-38A, appendix F
        {0, spKey, spPlain, "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"},
        {1, spKey, spPlain, "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"},
        {2, spKey, spPlain, "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"},
        {3, spKey, spPlain, "dc7e84bfda79164b7ecd8486985d38604febdc6740d20b3ac88f6ad82a4fb08d"},
    };
    for (const auto& [mode, key, plain, expected] : cases) {
        std::string secret(plain.size(), '\0'), back = secret;
        // A fresh cipher for each direction, because encrypting moves the chaining state on and
        // decrypting must begin at the vector again.
        cipherWith(key, spIv).encryptBlocks(plain.data(), secret.data(), plain.size(), mode);
        cipherWith(key, spIv).decryptBlocks(secret.data(), back.data(), plain.size(), mode);
        EXPECT_EQ(toHex(secret), expected);
        EXPECT_EQ(back, plain);
    }
}

TEST(AesCipher, AgreesWithOpensslInPlaceAndAcrossCalls) {
    const std::string plain = noise(4096);
    const std::string modeNames[] = {"ecb", "cbc", "cfb", "ofb"};
    for (const int keyLength : {16, 24, 32}) {
        for (int mode = 0; mode < 4; ++mode) {
            const std::string key = noise(keyLength, 2),
                              name = "aes-" + std::to_string(8 * keyLength) + "-" + modeNames[mode];
            // Copied before any use, so both ciphers begin with the same vector.
            AesCipher forward = cipherWith(key), backward = forward;
            EXPECT_EQ(forward.getKeyLength(), keyLength);
            std::string data = plain;
            // Two calls of 2048 bytes must equal one OpenSSL pass over 4096, so the cipher has to
            // carry its chaining state from one call to the next.
            for (const int at : {0, 2048}) forward.encryptBlocks(&data[at], &data[at], 2048, mode);
            EXPECT_EQ(data, opensslEncrypt(name, key, kIv, plain)) << name;
            for (const int at : {0, 2048}) backward.decryptBlocks(&data[at], &data[at], 2048, mode);
            EXPECT_EQ(data, plain) << name;
        }
    }
}

TEST(AesCipher, CountsFromByteZeroAndAnewInEachCall) {
    // Each string is two counter blocks in a row. The lowest byte comes first: ff ff 07 plus one
    // carries through two bytes to 00 00 08, and the last byte, 09, stays. The second case wraps
    // from all ones to zero.
    for (const std::string& counters : {fromHex("ffff0700000000000000000000000009"
                                                "00000800000000000000000000000009"),
                                        std::string(16, '\xFF') + std::string(16, '\0')}) {
        AesCipher cipher = cipherWith(kKey, counters);
        std::string data(32, '\0');
        // Encrypting zeros yields the bare key stream, which is the two counter blocks encrypted
        // one by one.
        cipher.encryptBlocks(data.data(), data.data(), 32, AesCipher::kCtr);
        EXPECT_EQ(data, opensslEncrypt("aes-256-ecb", kKey, kIv, counters));
        // Returns the zeros only if the counter starts again from the value that was set, unlike
        // the chaining of the other modes.
        cipher.decryptBlocks(data.data(), data.data(), 32, AesCipher::kCtr);
        EXPECT_EQ(data, std::string(32, '\0'));
    }
}

TEST(AesCipher, DoesNothingWhenSomethingIsMissing) {
    // AES keys have 16, 24 or 32 bytes, so 20 sets no key and leaves zero rounds.
    AesCipher keyless = cipherWith(noise(20)), keyOnly = cipherWith(kKey);
    keyOnly.setIV(nullptr);
    keyOnly.setCounter(nullptr);
    EXPECT_EQ(keyless.getRounds(), 0);
    EXPECT_EQ(keyOnly.getRounds(), 14);

    // Each byte is 16, which is a valid length byte. If decryptPadded() read the trailer from an
    // output it had not written, it would return a length and not -1.
    const std::string input = noise(32), untouched(32, '\x10');
    // The rows lack a key, a length that is a positive multiple of 16, a vector or counter, or a
    // known mode. In the last two the cipher is complete, so the mode alone is at fault.
    std::tuple<AesCipher, unsigned, int> cases[] = {
        {keyless, 32, 0}, {keyOnly, 20, 0}, {keyOnly, 0, 0},           {keyOnly, 32, 1},           {keyOnly, 32, 2},
        {keyOnly, 32, 3}, {keyOnly, 32, 4}, {cipherWith(kKey), 32, 5}, {cipherWith(kKey), 32, -1},
    };
    for (auto& [cipher, length, mode] : cases) {
        std::string output = untouched;
        cipher.encryptBlocks(input.data(), output.data(), length, mode);
        cipher.decryptBlocks(input.data(), output.data(), length, mode);
        EXPECT_EQ(cipher.decryptPadded(input.data(), output.data(), length, mode), -1);
        EXPECT_EQ(output, untouched) << length << ' ' << mode;
    }
}

TEST(AesCipher, PadsWithATrailerBlock) {
    // The message is filled with zeros to a whole block, then comes a block whose first byte tells
    // how many bytes of the last message block count. The length is thus size - 32 + byte: 48 - 32
    // + 1 = 17, and for the empty message 16 - 32 + 16 = 0.
    const std::tuple<unsigned, unsigned, char> cases[] = {{0, 16, 16}, {1, 32, 1}, {16, 32, 16}, {17, 48, 1}};
    for (const auto& [length, size, lengthByte] : cases) {
        const std::string message = noise(length);
        std::string padded = message, secret(size, '\0'), back = secret;
        padded.resize(size);
        padded[size - 16] = lengthByte;
        cipherWith(kKey).encryptPadded(message.data(), secret.data(), length, AesCipher::kCbc);
        EXPECT_EQ(secret, opensslEncrypt("aes-256-cbc", kKey, kIv, padded));
        EXPECT_EQ(cipherWith(kKey).decryptPadded(secret.data(), back.data(), size, AesCipher::kCbc), length);
        EXPECT_EQ(back, padded);
    }
    char block[16] = {};
    // With the padding added, the size no longer fits an unsigned int. The exception has to come
    // before any data is touched, as the block holds just 16 bytes.
    EXPECT_THROW(cipherWith(kKey).encryptPadded(block, block, UINT_MAX, AesCipher::kCbc), std::runtime_error);
}

TEST(AesCipher, RefusesALengthByteThatItNeverWrites) {
    // Valid values are 1 to 16, which rules out 0, 17 and 255. With 16 bytes there is only the
    // trailer, so 16 alone fits; 1 would give a length of 16 - 32 + 1 = -15.
    const std::pair<unsigned, char> cases[] = {{32, 0}, {32, 17}, {32, '\xFF'}, {16, 1}, {16, 15}};
    for (const auto& [size, lengthByte] : cases) {
        std::string data(size, '\0');
        data[size - 16] = lengthByte;
        data = opensslCfb(data);
        // The plus prints the byte as a number rather than as a character.
        EXPECT_EQ(cipherWith(kKey).decryptPadded(data.data(), data.data(), size, AesCipher::kCfb), -1) << +lengthByte;
    }
}

TEST(RawAes, IsCfbWhateverThePieces) {
    const std::string plain = noise(1000), secret = opensslCfb(plain);
    CRawAes aes;
    for (const bool encrypt : {true, false}) {
        // The sizes lie below, at and above one block, and most do not divide the text, so blocks
        // are put together across calls and the last piece may be shorter.
        for (const std::size_t piece : {1, 7, 16, 17, 100, 1000}) {
            Recorder output;
            ASSERT_EQ(aes.init(kKey.data(), kIv.data(), encrypt, output.callback()), 0);
            for (std::size_t at = 0; at < plain.size(); at += piece) {
                const std::string part = (encrypt ? plain : secret).substr(at, piece);
                // The result counts the bytes taken in, including those held back for an
                // unfinished block.
                ASSERT_EQ(aes.update(part), std::ssize(part));
            }
            // 1000 bytes are 62 whole blocks, or 992 bytes, and 8 more, which come out only with
            // finish().
            EXPECT_EQ(output.bytes.size(), 992);
            EXPECT_EQ(aes.finish(), 0);
            EXPECT_EQ(output.bytes, encrypt ? secret : plain) << piece;
        }
    }
}

TEST(RawAes, NeedsNoMoreMemoryForALongerPiece) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#endif
    // 100 MiB. A working buffer as large as the input would not fit into the memory that the child
    // process is given.
    const std::string plain(100 << 20, 'x');
    const auto encrypt = [&] {
        CRawAes aes;
        long long delivered = 0;
        // The comma adds the length to the total and then returns it, which reports the piece as
        // taken.
        aes.init(kKey.data(), kIv.data(), true, [&](const char*, int length) { return delivered += length, length; });
        // The size is a multiple of 16, so all of it must have been delivered without finish().
        return aes.update(plain) == std::ssize(plain) && delivered == std::ssize(plain) ? 0 : -1;
    };
    EXPECT_EXIT(support::exitWithLittleMemory(encrypt), testing::ExitedWithCode(0), "");
}

TEST(RawAes, TellsWhichStepFailed) {
    CRawAes aes;
    EXPECT_EQ(aes.init(nullptr, kIv.data(), true, refuse), -1);
    EXPECT_EQ(aes.init(kKey.data(), nullptr, true, refuse), -1);
    EXPECT_EQ(aes.init(kKey.data(), kIv.data(), true, nullptr), -1);
    EXPECT_EQ(aes.update(""), -1);
    EXPECT_EQ(aes.update("a"), -2);
    EXPECT_EQ(aes.finish(), -1);

    // With a sink that refuses, the results show when data is delivered. 16 bytes are a whole
    // block and fail with -4; 15 are merely held. One more completes the held block, whose
    // delivery fails with -3.
    ASSERT_EQ(aes.init(kKey.data(), kIv.data(), true, refuse), 0);
    EXPECT_EQ(aes.update(noise(16)), -4);
    EXPECT_EQ(aes.update(noise(15)), 15);
    EXPECT_EQ(aes.update("a"), -3);
    // Returns 1 because the refused block has been dropped, and this byte starts a new one.
    EXPECT_EQ(aes.update("a"), 1);
    // Tries to deliver the one byte held and is refused. Even so it ends the run, so a second call
    // finds nothing to finish.
    EXPECT_EQ(aes.finish(), -2);
    EXPECT_EQ(aes.finish(), -1);
}

TEST(PvtAes, DerivesKeyAndVector) {
    CPvtAesV0 v0;
    CPvtAesV1 v1;
    // From Python's hashlib and hmac.
    const std::tuple<CPvtAesBase*, std::string, std::string, std::string> cases[] = {
        {&v0, "phrase", "salt", toHex(kKey + kIv)},
        {&v0, "", "salt",
         "10912bf8d507562efc748a79808c1396d9b07b5c383b72831083135a5c1910106f0e2628fd8b3f16ff494c8a32aa2670"},
        {&v0, std::string(64, 'p'), std::string(64, '\0'),
         "850893675e372d4489db606efc05be21789fb3e99ea57d81c19a9bd8d788f8957908db330128c8cd01ca2a689cfdd331"},
        {&v1, "phrase", "salt",
         "937fe1325a0896b3384aa66b8c7b7e43dab390c14f68e1cbb3d93e2011d02832f4d7903d3d90e17565e43080ce34160b"},
        {&v1, "phrase", "",
         "7ca01e15e823615b34225c22fc0a353c9c0f822c54b02044dd11775ce18f75c5e083f4bbbd9b27e58e040aedcf9347d8"},
        {&v1, "", "salt",
         "29917d6fd71c86f7294238e63408bfa35c516ecb83dc9ed00373b0dbf7a273566685e479dc15f9449e0d7ca50f8382b8"},
    };
    for (const auto& [aes, passPhrase, salt, expected] : cases) {
        std::string key, iv;
        Recorder output;
        // The key and the vector come back separately; joined, their 48 bytes make the 96 hex
        // digits of each row.
        EXPECT_EQ(aes->convert(passPhrase, salt, key, iv), 0);
        EXPECT_EQ(toHex(key + iv), expected);
        // Derives again inside init(). The comparison with OpenSSL under the converted key shows
        // that both ways lead to the same key and vector.
        EXPECT_EQ(aes->init(passPhrase, salt, true, output.callback()), 0);
        EXPECT_EQ(aes->update(noise(20)), 20);
        EXPECT_EQ(aes->finish(), 0);
        EXPECT_EQ(output.bytes, opensslEncrypt("aes-256-cfb", key, iv, noise(20)));
    }
    EXPECT_EQ(v0.init("", "", true, refuse), -1);
    // A missing sink, for which CRawAes::init() gives -1, is reported here as -101, apart from the
    // codes of the derivation.
    EXPECT_EQ(v0.init("phrase", "salt", true, nullptr), -101);
}

TEST(AesStrings, ReplaceTheOutputEvenWhenItIsTheInput) {
    const std::string plain = noise(17);
    std::string data = "old";
    // The old content must be replaced, not added to.
    EXPECT_EQ(pvtAesString(plain, "phrase", "salt", true, data, 0, 0), 0);
    EXPECT_EQ(data, opensslCfb(plain));
    // Input and output are the same string, so the function must not clear its output before it
    // has read the input.
    EXPECT_EQ(rawAesString(data, bytesOf(kKey), bytesOf(kIv), false, data, 0), 0);
    EXPECT_EQ(data, plain);

    std::string key, iv;
    CPvtAesV1().convert("phrase", "salt", key, iv);
    // The last argument but one chooses the derivation: 1 gives what CPvtAesV1 does, 0 above what
    // CPvtAesV0 does.
    EXPECT_EQ(pvtAesString(data, "phrase", "salt", true, data, 1, 0), 0);
    EXPECT_EQ(data, opensslEncrypt("aes-256-cfb", key, iv, plain));
}

TEST(AesStrings, CheckTheirArgumentsInOrder) {
    std::string output = "old";
    EXPECT_EQ(pvtAesString("", "", "", true, output, 2, 1), -1);
    // Several arguments are wrong in each call, and the code names the first that is found.
    // Changing only the last argument from 1 to 0 moves the result from -2 to -3, so it is checked
    // before the derivation's number.
    EXPECT_EQ(pvtAesString("a", "", "", true, output, 2, 1), -2);
    EXPECT_EQ(pvtAesString("a", "", "", true, output, 2, 0), -3);
    EXPECT_EQ(pvtAesString("a", "", "", true, output, -1, 0), -3);
    EXPECT_EQ(rawAesString("", bytesOf(kKey), bytesOf(kIv), true, output, 1), -1);
    EXPECT_EQ(rawAesString("a", bytesOf(kKey), nullptr, true, output, 1), -1);
    EXPECT_EQ(rawAesString("a", bytesOf(kKey), bytesOf(kIv), true, output, 1), -2);
    // The refusals so far left the output alone. The next call gets past these checks, and its
    // failure leaves the output empty.
    EXPECT_EQ(output, "old");
    EXPECT_EQ(pvtAesString("a", "", "", true, output, 0, 0), -4);
    EXPECT_EQ(output, "");
}

using AesFiles = support::InTempFolder;

TEST_F(AesFiles, LeaveNothingOfALongerOldFile) {
    // Nothing, less than a block, whole blocks only, and 12500 blocks with one byte over.
    for (const std::size_t size : {0, 5, 65536, 200'001}) {
        const std::string plain = noise(size);
        put("plain", plain);
        // Both old files are longer than what replaces them, by 100 bytes and by one, so a missing
        // truncation would leave a tail.
        put("secret", noise(size + 100));
        put("back", noise(size + 1, 2));
        EXPECT_EQ(pvtAesFile("plain", "phrase", "salt", true, "secret", 0, 0), 0);
        EXPECT_EQ(rawAesFile("secret", bytesOf(kKey), bytesOf(kIv), false, "back", 0), 0);
        EXPECT_EQ(contentOf("secret"), opensslCfb(plain));
        EXPECT_EQ(contentOf("back"), plain);
    }
}

TEST_F(AesFiles, WorkInPlaceAndKeepTheInputWhenThatFails) {
    const std::string plain = noise(200'001);
    put("file", plain);
    std::filesystem::permissions("file", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    {
        // Half of what the result needs, so writing fails on the way. The braces lift the limit
        // again before the rest of the test.
        const support::FileSizeLimit limit(100'000);
        EXPECT_EQ(pvtAesFile("file", "phrase", "salt", true, "file", 0, 0), -2);
        // The backslash spelling names the same file and must be recognised as such. Taken for
        // another file, the input would be truncated before it is read.
        EXPECT_EQ(rawAesFile("file", bytesOf(kKey), bytesOf(kIv), true, ".\\file", 0), -2);
    }
    EXPECT_TRUE(contentOf("file") == plain);

    std::filesystem::create_symlink("file", "link");
    // The output is a link to the input. The file behind it gets the result, while the link stays
    // a link.
    EXPECT_EQ(pvtAesFile("file", "phrase", "salt", true, "link", 0, 0), 0);
    EXPECT_TRUE(contentOf("file") == opensslCfb(plain));
    // Also shows that the owner-only mode was kept and that no staged file is left from the failed
    // calls.
    EXPECT_EQ(support::outputOf("find . -mindepth 1 -printf '%M %p\\n' | sort"),
              "-rw------- ./file\nlrwxrwxrwx ./link\n");
}

TEST_F(AesFiles, NeverLetOthersReadWhatTheyWriteInPlace) {
    put("file", noise(100));
    std::atomic<unsigned> created = support::kUnseen;
    std::atomic<gid_t> createdIn = 0;
    const support::OpenWatch watch(folder(), [&](int fd, const std::filesystem::path& path) {
        struct stat status {};
        // Records the first opening of a staged file, which shows its mode before any later
        // change.
        if (!isStaged(path) || created != support::kUnseen || fstat(fd, &status) != 0) return;
        // Stored before the mode, so whoever sees the mode set sees the matching group as well.
        createdIn = status.st_gid;
        created = status.st_mode & 07777;
    });
    if (!support::mayWatch(watch)) return;
    // The input is in a group other than its maker's, which the staged file is in when it is created.
    ASSERT_EQ(chown("file", static_cast<uid_t>(-1), support::kSharedGroup), 0);
    ASSERT_EQ(chmod("file", 0640), 0);
    // With a umask of 0, the mode seen is the one the code asks for, not one that the test's
    // environment has narrowed.
    const mode_t previousUmask = ::umask(0);
    const int result = rawAesFile("file", bytesOf(kKey), bytesOf(kIv), false, "file", 0);
    ::umask(previousUmask);
    EXPECT_EQ(result, 0);
    // From the moment it exists, its group may do no more than the input lets that group do.
    ASSERT_NE(created, support::kUnseen);
    // While the staged file is still in its maker's group, that group gets nothing.
    const unsigned allowed = createdIn == support::kSharedGroup ? 0640 : 0600;
    // Leaves the bits beyond what is allowed: 0640 in the maker's group gives 0640 & ~0600 = 040
    // and fails.
    EXPECT_EQ(created & ~allowed, 0U) << std::oct << created << " in " << std::dec << createdIn;
    EXPECT_EQ(support::outputOf("find . -mindepth 1 -printf '%M %G %p\\n'"),
              "-rw-r----- " + std::to_string(support::kSharedGroup) + " ./file\n");
}

TEST_F(AesFiles, GiveAModeToTheStagedFileAlone) {
    put("file", noise(100));
    put("other", "x");
    std::filesystem::permissions("file", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    std::filesystem::permissions("other", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Someone who may write the folder puts a link to another file in the place of the staged file, once it is open.
    const support::OpenWatch watch(folder(), [&](int, const std::filesystem::path& path) {
        if (!isStaged(path)) return;
        std::error_code error;
        // The descriptor that the call holds still refers to the moved file, while its path now
        // leads to the other one.
        std::filesystem::rename(path, folder() / "staged", error);
        std::filesystem::create_symlink("other", path, error);
    });
    if (!support::mayWatch(watch)) return;
    // Whether the call then goes on or fails is not at stake: only that no mode is set through the link.
    std::ignore = rawAesFile("file", bytesOf(kKey), bytesOf(kIv), false, "file", 0);
    // The moved file got the input's 0640 and the other kept 0600, so the mode was set through the
    // open descriptor and not by name.
    EXPECT_EQ(support::outputOf("stat -c '%A %n' other staged"), "-rw------- other\n-rw-r----- staged\n");
}

TEST_F(AesFiles, FailInPlaceWhenTheStagedNameNoLongerHoldsTheStagedFile) {
    if (!support::mayActAsOthers()) return;
    using support::kFirstUser;
    // In a sticky folder an entry can be renamed only by its owner, the folder's owner or root.
    ASSERT_EQ(chmod(folder().c_str(), 01777), 0);
    const std::string secret = opensslCfb(noise(100));
    put("file", secret);
    ASSERT_EQ(chown("file", kFirstUser.uid, kFirstUser.gid), 0);
    ASSERT_EQ(chmod("file", 0600), 0);
    // The open watch is not told when a pipe is opened; this one is.
    const platform::Descriptor pipeOpens(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_TRUE(pipeOpens);
    // The staged file is the input's owner's, who may rename it in a sticky folder and put a pipe in its place.
    std::atomic<bool> swapped = false;
    const support::OpenWatch watch(folder(), [&](int, const std::filesystem::path& path) {
        // Swaps just once; a later opening at a staged name must not move the pipe away.
        if (!isStaged(path) || swapped.exchange(true)) return;
        std::filesystem::rename(path, folder() / "taken");
        // Opening a pipe waits for somebody at its other end, so a call that opened this one could
        // hang.
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        ASSERT_EQ(lchown(path.c_str(), kFirstUser.uid, kFirstUser.gid), 0);
        ASSERT_GE(inotify_add_watch(pipeOpens.get(), path.c_str(), IN_OPEN), 0);
    });
    if (!support::mayWatch(watch)) return;
    EXPECT_EQ(rawAesFile("file", bytesOf(kKey), bytesOf(kIv), false, "file", 0), -2);
    // Without the swap, the -2 above would have another cause and prove nothing.
    ASSERT_TRUE(swapped);
    // Room for one event with the longest possible name, aligned as the structure needs.
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    // The descriptor does not block, so a failed read means that no opening was recorded.
    EXPECT_LT(read(pipeOpens.get(), event, sizeof event), 0) << "the pipe was opened";
    EXPECT_TRUE(contentOf("file") == secret);
    // What stands at the staged name is not the call's to remove.
    EXPECT_EQ(support::outputOf("find . -mindepth 1 -printf '%y %U %m %f\\n' | sed 's/ [.].*[.]tmp$/ staged/' | sort"),
              "f 40001 600 file\nf 40001 600 taken\np 40001 600 staged\n");
}

TEST_F(AesFiles, KeepTheOwnerAndGroupOfWhatTheyConvertInPlace) {
    if (!support::mayActAsOthers()) return;
    using support::kFirstUser, support::kSecondUser, support::kSharedGroup;
    const support::User root{0, 0}, firstUserAlone{kFirstUser.uid, kFirstUser.gid},
        inFirstUsersGroup{kSecondUser.uid, kFirstUser.gid};
    // Each caller must be able to create a staged file here, whoever owns the folder.
    std::filesystem::permissions(folder(), std::filesystem::perms::all);
    const std::string plain = noise(100), secret = opensslCfb(plain);
    // In the first row, 4700 survives only if the mode is set after the owner, since chown clears
    // the set-user-ID bit of an executable. In the third, 2664 becomes 644: the group changes, so
    // its write permission and the set-group-ID bit both go.
    const struct {
        support::User caller;
        uid_t owner;
        gid_t group;
        mode_t mode;
        int result;
        std::string left;  ///< Owner, group, mode and name of all that the folder holds afterwards.
        support::User keptOut;
        int flags;  ///< What `keptOut` may not open the result for, as the input did not let it.
    } cases[] = {
        {root, kSecondUser.uid, kSecondUser.gid, 04700, 0, "40002:40002 4700 ./file\n", kFirstUser, O_RDONLY},
        {kFirstUser, kFirstUser.uid, kSharedGroup, 02640, 0, "40001:40003 2640 ./file\n", inFirstUsersGroup, O_RDONLY},
        // The caller is not in the group, so the group stays the caller's and is given what others were.
        {kFirstUser, kFirstUser.uid, kSecondUser.gid, 02664, 0, "40001:40001 644 ./file\n", inFirstUsersGroup,
         O_WRONLY},
        // The caller may write the file but could not give it back to its owner.
        {kFirstUser, kSecondUser.uid, kSharedGroup, 0660, -1, "40002:40003 660 ./file\n", firstUserAlone, O_RDONLY},
    };
    for (const auto& row : cases) {
        put("file", secret);
        ASSERT_EQ(chown("file", row.owner, row.group), 0);
        // Comes after chown, which may clear the special bits that some rows set.
        ASSERT_EQ(chmod("file", row.mode), 0);
        EXPECT_EQ(support::resultAs(row.caller,
                                    [] { return rawAesFile("file", bytesOf(kKey), bytesOf(kIv), false, "file", 0); }),
                  row.result)
            << row.left;
        EXPECT_EQ(support::outputOf("find . -mindepth 1 -printf '%U:%G %m %p\\n'"), row.left);
        // The call decrypts, so success leaves the plain text and a refusal the untouched input.
        EXPECT_TRUE(contentOf("file") == (row.result == 0 ? plain : secret)) << row.left;
        EXPECT_FALSE(support::opensAs(row.keptOut, "file", row.flags)) << row.left;
        // Lets the next row begin with a new file, not one with this row's owner and mode.
        std::filesystem::remove("file");
    }
}

TEST_F(AesFiles, TellWhichStepFailed) {
    // Two whole blocks reach the sink while the file is being read; the three bytes of the other
    // file wait for the final step. The same refusal thus gives two different codes.
    put("blocks", noise(32));
    put("tail", "abc");
    // Ordered by the step that fails: opening, the option, the sink, a block, the rest. From the
    // sink on, the codes of the pass phrase variant are one further, as its -3 stands for an
    // unknown derivation.
    const struct {
        const char* path;
        FuncOnOutput sink;
        int option, pvtResult, rawResult;
    } cases[] = {
        {"missing", refuse, 1, -1, -1}, {"tail", refuse, 1, -2, -2}, {"tail", nullptr, 0, -4, -3},
        {"blocks", refuse, 0, -5, -4},  {"tail", refuse, 0, -6, -5},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(pvtAesFileToSink(row.path, "", "salt", true, row.sink, 0, row.option), row.pvtResult);
        EXPECT_EQ(rawAesFileToSink(row.path, bytesOf(kKey), bytesOf(kIv), true, row.sink, row.option), row.rawResult);
    }
    EXPECT_EQ(pvtAesFileToSink("tail", "", "", true, refuse, 0, 0), -1);
    EXPECT_EQ(pvtAesFileToSink("tail", "phrase", "", true, refuse, 2, 0), -3);
    EXPECT_EQ(rawAesFileToSink("tail", nullptr, bytesOf(kIv), true, refuse, 0), -1);
}

TEST_F(AesFiles, KeepAndCloseTheOutputFileAfterAFailure) {
    put("plain", "abc");
    put("old", "old content");
    const std::size_t descriptors = support::openDescriptors();
    // "old" is a file, so no folder of that name can be made for the output.
    EXPECT_EQ(pvtAesFile("plain", "phrase", "salt", true, "old/inside", 0, 0), -1);
    // The output and its folder are created before the missing input is noticed, so an empty file
    // remains.
    EXPECT_EQ(pvtAesFile("missing", "phrase", "salt", true, "new/empty", 0, 0), -2);
    EXPECT_EQ(rawAesFile("plain", bytesOf(kKey), bytesOf(kIv), true, "old", 1), -2);
    EXPECT_EQ(pvtAesFile("absent", "phrase", "salt", true, "absent", 0, 0), -2);
    EXPECT_EQ(rawAesFile("gone", bytesOf(kKey), bytesOf(kIv), true, ".\\gone", 0), -2);
    EXPECT_EQ(contentOf("new/empty"), "");
    EXPECT_EQ(contentOf("old"), "old content");
    // Each failure above must have closed whatever it had opened.
    EXPECT_EQ(support::openDescriptors(), descriptors);
}

TEST_F(AesFiles, ReportAWriteOrACloseThatFails) {
    put("plain", noise(100));
    const auto encrypt = [] { return rawAesFile("plain", bytesOf(kKey), bytesOf(kIv), true, "secret", 0); };
    const auto encryptWithRoomFor = [&](std::size_t bytes) {
        const support::FileSizeLimit limit(bytes);
        return encrypt();
    };
    // The output is as long as the 100 bytes of input: limits of 50 and 99 cut it short, and 100
    // is just enough.
    EXPECT_EQ(encryptWithRoomFor(50), -2);
    EXPECT_EQ(encryptWithRoomFor(99), -2);
    EXPECT_EQ(encryptWithRoomFor(100), 0);

    // A write error may show up only when the file is closed, so a failed close must count as a
    // failed conversion.
    const support::FailingClose failingClose;
    EXPECT_EQ(encrypt(), -2);
    EXPECT_EQ(pvtAesFile("plain", "phrase", "salt", true, "secret", 0, 0), -2);
}

}  // namespace
