#include "quarn/z/zbuffer.h"

#include <sys/mman.h>

#include "judges.h"
#include "quarn/z/zsync.h"

namespace quarn {
namespace {

using support::fromHex;
using support::toHex;
using ZBuffer = support::InTempFolder;

const std::string kSyncMarker = fromHex("0000ffff");

TEST_F(ZBuffer, AgreesWithOtherProgramsAlsoInPlace) {
    const std::string plain = judges::sample();
    std::string text = plain;
    const int size = deflateString(text, text, false, -15);
    EXPECT_EQ(size, std::ssize(text));
    EXPECT_TRUE(judges::unpacked(kZFormatRaw, text) == plain);

    text = plain;
    EXPECT_EQ(gzipString(text, text, -15), 0);
    EXPECT_TRUE(judges::unpacked(kZFormatGzip, text) == plain);

    for (const int format : {kZFormatRaw, kZFormatZlib}) {
        text = judges::packed(format, plain);
        EXPECT_EQ(inflateBuffer(text, text, false, -15), std::ssize(plain));
        EXPECT_TRUE(text == plain);
    }
    text = judges::packed(kZFormatGzip, plain);
    EXPECT_EQ(gunzipBuffer(text, text, -15), 0);
    EXPECT_TRUE(text == plain);
}

TEST_F(ZBuffer, ASyncFlushLeavesTheStreamUnfinished) {
    std::string text;
    deflateString("abc", text, true, -15);
    EXPECT_EQ(toHex(text), "4a4c4a06000000ffff");
    EXPECT_EQ(inflateBuffer(text, text, true, -15), 3);
    EXPECT_EQ(text, "abc");
}

TEST_F(ZBuffer, OnlyTheEmptyFormPassesAsEighteenBytes) {
    std::string empty, out = "old";
    ASSERT_EQ(gzipString("", empty, -15), 0);
    EXPECT_THAT(toHex(empty), testing::MatchesRegex("1f8b0800.{8}00030{16}"));
    for (const int at : {0, 1, 2, 3, 10, 17}) {
        std::string other = empty;
        other[at] ^= 4;
        EXPECT_EQ(gunzipBuffer(other, out, -15), -3) << at;
    }
    EXPECT_EQ(gunzipBuffer(empty, out, -15), 0);
    EXPECT_EQ(out, "");
}

TEST_F(ZBuffer, FailuresLeaveTheOutputAlone) {
    const std::string member = judges::python("zlib.compress(b, 0, 31)", std::string(20, '\0'));
    std::string out = "old";
    for (std::size_t size = 0; size < member.size(); ++size) {
        EXPECT_EQ(gunzipBuffer(member.substr(0, size), out, -15), size < 18 ? -1 : -3) << size;
    }
    for (const auto& [back, code] : {std::pair(8, -3), std::pair(1, -4)}) {
        std::string damaged = member;
        damaged[member.size() - back] ^= 1;
        EXPECT_EQ(gunzipBuffer(damaged, out, -15), code);
        // The trailer is what follows the deflate data, not what ends the input.
        EXPECT_EQ(gunzipBuffer(damaged + member.substr(member.size() - 8), out, -15), -3);
    }
    EXPECT_EQ(gunzipBuffer(member + member, out, -15), -3);
    EXPECT_EQ(gunzipBuffer(member + '\0', out, -15), -3);
    EXPECT_EQ(gunzipBuffer(member, out, -3), -2);
    EXPECT_EQ(deflateString("abc", out, false, -3), -1);
    EXPECT_EQ(gzipString("abc", out, 15), -1);
    EXPECT_EQ(inflateBuffer("", out, false, -15), -1);
    EXPECT_EQ(inflateBuffer("abc", out, false, -3), -2);
    EXPECT_EQ(support::printedBy([&] { EXPECT_EQ(inflateBuffer("\x07", out, false, -15), -3); }),
              "inflateBuffer error with nRetValue = -3\n");
    EXPECT_EQ(out, "old");
}

TEST_F(ZBuffer, AnOutputTooLargeForTheMemoryLeftFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#endif
    const std::string member = judges::python("zlib.compress(bytes(200 << 20), 9, 31)", "");
    const std::string raw = judges::python("zlib.compress(bytes(200 << 20), 9, -15)", "");
    const std::string plain = support::noise(30 << 20);
    std::string out;
    const struct {
        std::function<int()> code;
        int status;
        std::size_t taken = 0;  ///< Address space that the code may not use.
    } cases[] = {{[&] { return gunzipBuffer(member, out, -15); }, 3},
                 {[&] { return inflateBuffer(raw, out, false, -15); }, 3},
                 // Less 8 MiB, the limit leaves room to grow the 30 MiB that come out, held in 32 MiB, but not to
                 // copy them; less 40 MiB, not even to grow them.
                 {[&] { return gzipString(plain, out, -15); }, 1, 8 << 20},
                 {[&] { return gzipString(plain, out, -15); }, 1, 40 << 20},
                 {[&] { return deflateString(plain, out, false, -15); }, 1, 40 << 20}};
    for (const auto& row : cases) {
        const auto code = [&] {
            if (row.taken > 0) mmap(nullptr, row.taken, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            return row.code();
        };
        EXPECT_EXIT(support::exitWithLittleMemory(code), testing::ExitedWithCode(row.status), "") << row.status;
    }
}

// The examples of RFC 7692, section 7.2.3.
TEST(ZSync, AMessageRefersBackToTheOneBefore) {
    CSyncDeflater deflater;
    std::string first, second, out = "old";
    EXPECT_EQ(deflater.deflate("Hello", first, true), 0);
    EXPECT_EQ(deflater.deflate("Hello", 0, second, true), -1);
    EXPECT_EQ(deflater.deflate("Hello", 5, second, false), 0);
    EXPECT_EQ(toHex(first), "f248cdc9c90700");
    EXPECT_EQ(toHex(second), "f2001100000000ffff");

    CSyncInflater inflater;
    EXPECT_EQ(inflater.inflate(nullptr, 1, out), -1);
    for (const std::string& message : {first + kSyncMarker, second}) {
        out = "old";
        EXPECT_EQ(inflater.inflate(message, out), 0);
        EXPECT_EQ(out, "Hello");
    }
    EXPECT_EQ(inflater.init(), 0);
    EXPECT_EQ(inflater.inflate(second, out), -3);
    EXPECT_EQ(out, "Hello");
}

TEST(ZSync, GoesOnBehindAFinalBlock) {
    const std::string hello = "f348cdc9c90700", helloAgain = "f200110000";
    const std::pair<std::string, std::string> messages[] = {
        {hello + "00", "Hello"},
        {helloAgain, "Hello"},
        {hello, "Hello"},  // Some senders leave out the empty block behind a final one.
        {hello + hello + helloAgain, "HelloHelloHello"},
    };
    CSyncInflater inflater;
    std::string out;
    for (const auto& [digits, text] : messages) {
        EXPECT_EQ(inflater.inflate(fromHex(digits) + kSyncMarker, out, text.size()), 0);
        EXPECT_EQ(out, text) << digits;
    }
    EXPECT_EQ(inflater.inflate(fromHex(hello + helloAgain) + kSyncMarker, out, 9), -4);
}

TEST(ZSync, CarriesLargeMessagesWithinTheChosenWindow) {
    const std::string plain = support::noise(20'000) + support::noise(20'000) + support::noise(70'000, 2);
    const struct {
        int bits;
        bool seesTheRepeat;
    } cases[] = {{-15, true}, {-12, false}, {-9, false}, {-8, true}, {0, true}, {15, true}, {-16, true}};
    for (const auto& row : cases) {
        CSyncDeflater deflater(row.bits);
        CSyncInflater inflater(row.bits);
        std::string text = plain;
        ASSERT_EQ(deflater.deflate(text, text, true), 0);
        EXPECT_EQ(text.size() < 100'000, row.seesTheRepeat) << row.bits;
        text += kSyncMarker;
        EXPECT_EQ(inflater.inflate(text, text), 0);
        EXPECT_TRUE(text == plain) << row.bits;
    }
}

}  // namespace
}  // namespace quarn
