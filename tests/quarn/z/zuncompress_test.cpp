#include "quarn/z/zuncompress.h"

#include "judges.h"
#include "support/recorder.h"

namespace quarn {
namespace {

using namespace std::string_literals;
using support::fromHex;
using support::printedBy;
using support::Recorder;
using ZUncompress = support::InTempFolder;

const std::string kGzipHeader = fromHex("1f8b0800000000000003");

struct Result {
    int update = 0;  ///< The first failure, or 0.
    int finish = 0;
    std::string plain, printed;
};

Result uncompressed(int mode, const std::string& stream, std::size_t step = 1000, FuncOnGzipHeader onHeader = nullptr) {
    Result result;
    Recorder output;
    CZUncompress decompressor(mode);
    EXPECT_EQ(decompressor.init(output.callback(), std::move(onHeader), -15), 0);
    result.printed = printedBy([&] {
        for (std::size_t at = 0; at < stream.size() && result.update == 0; at += step) {
            const std::string piece = stream.substr(at, step);
            if (const int code = decompressor.update(piece); code != std::ssize(piece)) result.update = code;
        }
        result.finish = decompressor.finish();
    });
    EXPECT_LE(output.largestPiece, 32768);
    result.plain = output.bytes;
    return result;
}

TEST_F(ZUncompress, ReadsForeignStreamsInPiecesOfAnySize) {
    const std::string plain = judges::sample();
    for (const int mode : {kZFormatRaw, kZFormatZlib, kZFormatGzip}) {
        const std::string stream = judges::packed(mode, plain);
        for (const int step : {1, 7, 32767, 32768, 32769, 32772, 32776, 32786, 65536, 1'000'000}) {
            const Result result = uncompressed(mode, stream, step);
            EXPECT_TRUE(result.update == 0 && result.finish == 0 && result.plain == plain) << mode << ' ' << step;
        }
    }
}

TEST_F(ZUncompress, FindsATrailerThatStraddlesTheEndOfAChunk) {
    for (int size = 32750; size < 32775; ++size) {
        const std::string plain = support::noise(size);
        const std::string stream = judges::packed(kZFormatGzip, plain);
        for (const int step : {10, 40'000}) {
            const Result result = uncompressed(kZFormatGzip, stream, step);
            EXPECT_TRUE(result.finish == 0 && result.plain == plain) << size << ' ' << step;
        }
    }
}

TEST_F(ZUncompress, RefusesEveryCutAndEveryDamagedTrailerByte) {
    // Cut after the first eight of these stored zeros, the stream seems to end in the trailer of an empty text.
    const std::string plain = std::string(20, '\0') + "text";
    for (const auto& [mode, bits, trailer] : {std::tuple(kZFormatZlib, "15", 4), std::tuple(kZFormatGzip, "31", 8)}) {
        const std::string stream = judges::python("zlib.compress(b, 0, "s + bits + ")", plain);
        ASSERT_EQ(uncompressed(mode, stream).finish, 0);
        for (std::size_t size = 0; size < stream.size(); ++size) {
            EXPECT_LT(uncompressed(mode, stream.substr(0, size)).finish, 0) << mode << ' ' << size;
        }
        for (int back = 1; back <= trailer; ++back) {
            std::string damaged = stream;
            damaged[stream.size() - back] ^= 1;
            const Result result = uncompressed(mode, damaged);
            EXPECT_EQ(result.finish, -5);
            EXPECT_EQ(result.plain, plain);
            EXPECT_EQ(result.printed, "CZUncompress::finish m_funcCheckTailer error "s +
                                          (mode == kZFormatGzip && back <= 4 ? "-3\n" : "-2\n"));
        }
    }
}

TEST_F(ZUncompress, OnlyTheRawModeOverlooksBytesBehindTheStream) {
    const std::string plain = judges::sample();
    for (const int mode : {kZFormatRaw, kZFormatZlib, kZFormatGzip}) {
        const std::string stream = judges::packed(mode, plain);
        for (const std::string& behind : {stream, "\0"s}) {
            for (const int step : {1, 32768, 1'000'000}) {
                const Result result = uncompressed(mode, stream + behind, step);
                EXPECT_TRUE(result.update == 0 && result.finish == (mode == kZFormatRaw ? 0 : -5) &&
                            result.plain == plain)
                    << mode << ' ' << behind.size() << ' ' << step;
            }
        }
    }
}

TEST_F(ZUncompress, JudgesHeadersAndShortStreams) {
    const std::string namedHeader = fromHex("1f8b0808000000000003");
    const std::string abc = fromHex("4b4c4a0600");
    const std::string abcMember = kGzipHeader + abc + fromHex("c241243503000000");
    std::string damagedAbcMember = abcMember;
    damagedAbcMember[15] ^= 1;
    const struct {
        int mode;
        std::string stream;
        int update, finish;
        std::string plain, messagePattern;
    } cases[] = {
        {kZFormatZlib, fromHex("7801") + abc + fromHex("024d0127"), 0, 0, "abc", ""},
        {kZFormatZlib, fromHex("6881"), -3, -1, "", "CZUncompress::findGzipHeader error -2\n"},
        {kZFormatZlib, fromHex("789d"), -3, -1, "", "CZUncompress::findGzipHeader error -3\n"},
        {kZFormatZlib, fromHex("7820"), -3, -1, "", "CZUncompress::findGzipHeader error -4\n"},
        {kZFormatZlib, fromHex("789c00000001"), 0, -5, "", ""},
        {kZFormatZlib, fromHex("789c030000000001"), 0, 0, "", ""},
        {kZFormatRaw, fromHex("789c") + abc + "tail", 0, 0, "abc", ""},
        {kZFormatRaw, abc.substr(0, 3), 0, 0, "ab", ""},
        {kZFormatRaw, fromHex("78da") + abc, 0, -3, "",
         "CZUncompress::inflateChunk inflate error -3\nCZUncompress::finish inflateChunk error -3\n"},
        {kZFormatGzip, kGzipHeader + std::string(8, '\0'), 0, 0, "", ""},
        {kZFormatGzip, kGzipHeader + fromHex("0300") + std::string(8, '\0'), 0, 0, "", ""},
        {kZFormatGzip, abcMember, 0, 0, "abc", ""},
        {kZFormatGzip, damagedAbcMember + abcMember.substr(15), 0, -5, "abc",
         "CZUncompress::finish m_funcCheckTailer error -2\n"},
        {kZFormatGzip, kGzipHeader.substr(0, 5), 0, -2, "", "CZUncompress::finish 5 < 8\n"},
        {kZFormatGzip, std::string(8, '\0'), 0, -5, "", ""},
        {kZFormatGzip, namedHeader + "name without end", 0, -5, "", ""},
        {kZFormatGzip, namedHeader + std::string(32767, 'n'), -4, -1, "", ""},
        {kZFormatGzip, "0123456789abc", -3, -1, "",
         "invalid gzip header:\nquarn/z/zuncompress,line [0-9]+,quarn::CZUncompress::findGzipHeader\\(\\): "
         "pBuffer\\(10\\)=\n0000H: 30 31 32 33 34 35 36 37  38 39 \nCZUncompress::findGzipHeader error -2\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(support::toHex(row.stream.substr(0, 20)));
        const Result result = uncompressed(row.mode, row.stream);
        EXPECT_EQ(result.update, row.update);
        EXPECT_EQ(result.finish, row.finish);
        EXPECT_EQ(result.plain, row.plain);
        EXPECT_THAT(result.printed, testing::MatchesRegex(row.messagePattern));
    }
}

TEST_F(ZUncompress, ReportsTheOptionalHeaderFieldsOnce) {
    const std::string stream = fromHex("1f8b081e040302010003") + "\5\0AB\1\0x"s + "logo.bin\0note\0"s + "cc" +
                               judges::packed(kZFormatGzip, "abc").substr(10);
    std::vector<GzipHeaderInfo> seen;
    const Result result = uncompressed(kZFormatGzip, stream, 1, [&](GzipHeaderInfo& info) {
        seen.push_back(info);
        return 0;
    });
    EXPECT_EQ(result.finish, 0);
    EXPECT_EQ(result.plain, "abc");
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_THAT(seen[0],
                testing::FieldsAre(0x01020304U, "logo.bin", "note", testing::ElementsAre('A', 'B'), "AB\1\0x"s));

    const auto refuse = [](GzipHeaderInfo&) { return -1; };
    EXPECT_EQ(uncompressed(kZFormatGzip, stream, 1, refuse).update, -3);
    EXPECT_EQ(uncompressed(kZFormatGzip, judges::packed(kZFormatGzip, "abc"), 1, refuse).finish, 0);
}

TEST_F(ZUncompress, TellsWhetherTheStreamOfEachInitHasEnded) {
    const std::string stream = judges::packed(kZFormatRaw, judges::sample());
    CZUncompress raw(kZFormatRaw);
    Recorder output;
    for (const auto& [input, ended] : {std::pair(stream, true), std::pair(""s, false),
                                       std::pair(stream.substr(0, 40'000), false), std::pair(stream, true)}) {
        ASSERT_EQ(raw.init(output.callback(), nullptr, -15), 0);
        EXPECT_FALSE(raw.hasEnded());
        if (!input.empty()) raw.update(input);
        EXPECT_EQ(raw.finish(), 0);
        EXPECT_EQ(raw.hasEnded(), ended) << input.size();
    }
}

TEST_F(ZUncompress, StartsAfreshAfterRefusedOutput) {
    const std::string plain = judges::sample();
    const std::string stream = judges::packed(kZFormatGzip, plain);
    Recorder refusing{.refusedCall = 1}, output;
    CGunzip gunzip;
    EXPECT_EQ(gunzip.update(stream), -2);
    EXPECT_EQ(gunzip.init(nullptr, nullptr, -15), -1);
    EXPECT_EQ(CZUncompress(-1).init(output.callback(), nullptr, -15), -2);

    gunzip.init(refusing.callback(), nullptr, -15);
    EXPECT_EQ(gunzip.update(""), -1);
    EXPECT_EQ(gunzip.update(stream), -3);
    gunzip.init(output.callback(), nullptr, -15);
    gunzip.update(stream);
    EXPECT_EQ(gunzip.finish(), 0);
    EXPECT_TRUE(output.bytes == plain);
    EXPECT_EQ(gunzip.finish(), -1);
}

}  // namespace
}  // namespace quarn
