#include "quarn/z/zcompress.h"

#include <ctime>

#include "judges.h"
#include "quarn/text/bytes.h"
#include "support/recorder.h"

namespace quarn {
namespace {

using support::Recorder;
using support::toHex;
using ZCompress = support::InTempFolder;

std::string compressed(int format, std::string_view plain, std::size_t step) {
    Recorder output;
    CZCompress compressor(format);
    EXPECT_EQ(compressor.init(output.callback(), 1, -15), 0);
    for (std::size_t at = 0; at < plain.size(); at += step) {
        const int length = static_cast<int>(std::min(step, plain.size() - at));
        EXPECT_EQ(compressor.update(&plain[at], length), length);
    }
    EXPECT_EQ(compressor.finish(), 0);
    EXPECT_LE(output.largestPiece, 32768);
    return output.bytes;
}

TEST_F(ZCompress, FramesAnEmptyStream) {
    EXPECT_EQ(toHex(compressed(kZFormatRaw, "", 1)), "0300");
    EXPECT_EQ(toHex(compressed(kZFormatZlib, "", 1)), "789c030000000001");
    EXPECT_EQ(toHex(compressed(kZFormatGzip, "", 1)), "1f8b080001000000000303000000000000000000");
}

TEST_F(ZCompress, WritesOneStreamHoweverTheInputIsCut) {
    const std::string plain = judges::sample();
    for (const int format : {kZFormatRaw, kZFormatZlib, kZFormatGzip}) {
        const std::string whole = compressed(format, plain, plain.size());
        EXPECT_TRUE(judges::unpacked(format, whole) == plain) << format;
        for (const int step : {1, 32767, 32768, 32769}) {
            EXPECT_TRUE(compressed(format, plain, step) == whole) << format << ' ' << step;
        }
    }
}

TEST_F(ZCompress, DeflatesAtTheDefaultLevelWithMemoryLevelFour) {
    const std::string plain = judges::sample();
    EXPECT_TRUE(compressed(kZFormatRaw, plain, 1000) ==
                judges::python("(c := zlib.compressobj(-1, 8, -15, 4)).compress(b) + c.flush()", plain));
}

TEST_F(ZCompress, TimeZeroMeansNow) {
    Recorder output;
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(CGzip().init(output.callback(), 0, -15), 0);
    EXPECT_GE(loadLittleEndian<std::uint32_t>(&output.bytes[4]), before);
    EXPECT_LE(loadLittleEndian<std::uint32_t>(&output.bytes[4]), std::time(nullptr));
}

TEST_F(ZCompress, DropsAnUnfinishedStreamAndStartsAfresh) {
    const std::string noise = support::noise(40'000);
    for (const bool withEnd : {false, true}) {
        Recorder dropped, output;
        CGzip gzip;
        gzip.init(dropped.callback(), 1, -15);
        ASSERT_EQ(gzip.update(noise.data(), 40'000), 40'000);
        const int calls = dropped.calls;
        if (withEnd) {
            EXPECT_EQ(gzip.end(), 0);
            EXPECT_EQ(gzip.finish(), -1);
        }
        ASSERT_EQ(gzip.init(output.callback(), 1, -15), 0);
        gzip.update("abc", 3);
        ASSERT_EQ(gzip.finish(), 0);
        EXPECT_EQ(judges::unpacked(kZFormatGzip, output.bytes), "abc");
        EXPECT_EQ(dropped.calls, calls);
    }
}

TEST_F(ZCompress, NamesTheStepWhoseOutputWasRefused) {
    const struct {
        int format, refusedCall, size, init, update, finish;
    } cases[] = {
        {kZFormatZlib, 0, 3, -4, -2, -1}, {kZFormatGzip, 0, 3, -5, -2, -1}, {kZFormatRaw, 0, 3, 0, 3, -2},
        {kZFormatZlib, 2, 3, 0, 3, -3},   {kZFormatGzip, 2, 3, 0, 3, -4},   {kZFormatRaw, 0, 32767, 0, 32767, -2},
    };
    const std::string noise = support::noise(32768);
    for (const auto& row : cases) {
        Recorder output{.refusedCall = row.refusedCall};
        CZCompress compressor(row.format);
        EXPECT_EQ(compressor.init(output.callback(), 1, -15), row.init);
        EXPECT_EQ(compressor.update(noise.data(), row.size), row.update);
        EXPECT_EQ(compressor.finish(), row.finish);
        // A failure spends the stream, whose output lacks bytes.
        EXPECT_LT(compressor.finish(), 0);
        EXPECT_LT(compressor.update(noise.data(), 3), 0);
    }

    Recorder output{.refusedCall = 0};
    CZCompress compressor(kZFormatRaw);
    compressor.init(output.callback(), 1, -15);
    EXPECT_EQ(compressor.update(noise.data(), 32768), -3);
    EXPECT_LT(compressor.finish(), 0);
}

TEST_F(ZCompress, RefusesBadArguments) {
    Recorder output;
    EXPECT_EQ(CGzip().init(nullptr, 0, -15), -1);
    EXPECT_EQ(CZCompress(5).init(output.callback(), 0, -15), -2);
    EXPECT_EQ(CGzip().init(output.callback(), 0, -16), -3);
    EXPECT_EQ(CGzip().init(output.callback(), 0, 15), -3);
    EXPECT_EQ(CGzip().update(nullptr, 1), -1);
    EXPECT_EQ(CGzip().update("a", 0), -1);
    EXPECT_EQ(output.calls, 0);
}

}  // namespace
}  // namespace quarn
