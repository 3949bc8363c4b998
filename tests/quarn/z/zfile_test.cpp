#include "quarn/z/zfile.h"

#include "judges.h"
#include "platform/file.h"
#include "quarn/z/zformat.h"
#include "support/failingclose.h"
#include "support/recorder.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using support::contentOf;
using support::fromHex;
using support::printedBy;
using support::put;
using support::Recorder;
using ZFile = support::InTempFolder;

platform::Stream streamOf(const std::string& content) {
    put("stream", content);
    return platform::openStream(L"stream", {.read = true});
}

/// A function that makes one file of another.
struct Converter {
    const char* name;
    std::function<int(const std::string& src, const std::string& dst)> run;
    int format;
    bool packs;
    int noDestination, noSource, writeRefused, closeRefused;
    bool removes = true;
};

const Converter kConverters[] = {
    {"deflateFile", [](auto& src, auto& dst) { return deflateFile(src, dst, -15); }, kZFormatRaw, true, -101, -1102,
     -1205, -1205},
    {"gzipFile", [](auto& src, auto& dst) { return gzipFile(src, dst, -15); }, kZFormatGzip, true, -101, -1102, -1203,
     -1206},
    {"inflateFile", [](auto& src, auto& dst) { return inflateFile(src, dst, -15); }, kZFormatRaw, false, -101, -1102,
     -1205, -1205},
    {"zcompressFile", [](auto& src, auto& dst) { return zcompressFile(kZFormatZlib, src, dst, -15); }, kZFormatZlib,
     true, -1, -1002, -1003, -1005},
    {"gunzipFile", [](auto& src, auto& dst) { return gunzipFile(src, dst); }, kZFormatGzip, false, -1, -2, -2, -2,
     false},
};

class ZFileToFile : public support::InTempFolder, public testing::WithParamInterface<Converter> {
protected:
    ZFileToFile() { put("src", m_source); }

    const Converter& m_form = GetParam();
    const std::string m_plain = judges::sample();
    const std::string m_source = m_form.packs ? m_plain : judges::packed(m_form.format, m_plain);
};

void PrintTo(const Converter& converter, std::ostream* out) { *out << converter.name; }
INSTANTIATE_TEST_SUITE_P(Every, ZFileToFile, testing::ValuesIn(kConverters));

TEST_P(ZFileToFile, ReplacesALongerFile) {
    put("dst", std::string(1'000'000, 'x'));
    const std::size_t descriptors = support::openDescriptors();
    ASSERT_EQ(m_form.run("src", "dst"), 0);
    EXPECT_EQ(support::openDescriptors(), descriptors);
    EXPECT_LE(fs::file_size("dst"), m_plain.size());
    EXPECT_TRUE((m_form.packs ? judges::unpacked(m_form.format, contentOf("dst")) : contentOf("dst")) == m_plain);
}

TEST_P(ZFileToFile, NeverWritesOverItsSource) {
    fs::create_hard_link("src", "twin");
    fs::create_symlink("src", "link");
    for (const char* dst : {"src", ".\\src", "twin", "link", "."}) {
        EXPECT_EQ(m_form.run("src", dst), m_form.noDestination) << dst;
    }
    EXPECT_TRUE(contentOf("src") == m_source);
    EXPECT_EQ(m_form.run("missing", "missing"), m_form.noDestination);

    put("😀", "kept");
    EXPECT_EQ(m_form.run("😀", "😀"), -1);
    EXPECT_EQ(contentOf("😀"), "kept");
}

TEST_P(ZFileToFile, ReportsEachFailingStep) {
    EXPECT_EQ(m_form.run("missing", "dst"), m_form.noSource);
    EXPECT_EQ(fs::exists("dst"), !m_form.removes);

    const std::string device = support::fullFile();
    EXPECT_EQ(m_form.run("src", device.c_str()), m_form.writeRefused);
    EXPECT_TRUE(fs::is_symlink(device));

    const support::FailingClose failingClose;
    EXPECT_EQ(m_form.run("src", "dst"), m_form.closeRefused);
    EXPECT_EQ(fs::exists("dst"), !m_form.removes);
}

TEST_F(ZFile, EachLayerLowersTheCode) {
    put("src", "abc");
    Recorder output;
    EXPECT_EQ(deflateStream(nullptr, output.callback(), -15), -1);
    EXPECT_EQ(deflateFile(L"src", FuncOnByteOutput(), -15), -1);
    EXPECT_EQ(deflateFile(L"src", output.callback(), -3), -102);
    EXPECT_EQ(gzipFile("src", output.callback(), 15), -204);
    EXPECT_EQ(inflateFile(L"src", L"dst", -3), -1102);
    EXPECT_EQ(deflateFile(L"src", L"no\\folder", -15), -1);
    EXPECT_EQ(inflateFile("\xFF", output.callback(), -15), -1);
    EXPECT_EQ(gzipFile("\xFF", "dst", -15), -1);
    EXPECT_EQ(gzipFile("src", "\xFF", -15), -2);
    EXPECT_EQ(zcompressFile(5, "src", output.callback(), -15), -3);
    EXPECT_EQ(zcompressFile(kZFormatRaw, "src", -1, SEEK_SET, output.callback(), -1, -15), -4);
    EXPECT_EQ(zcompressFile(kZFormatRaw, "src", "\xFF", -15), -1);

    const platform::Stream unreadable = platform::openStream(L"src", {.write = true});
    for (const auto streamForm : {deflateStream, gzipStream, inflateStream}) {
        EXPECT_EQ(streamForm(unreadable.get(), output.callback(), -15), -3);
    }
    for (const auto& [call, code] : {std::pair(0, -3), std::pair(1, -6), std::pair(2, -7)}) {
        Recorder refusing{.refusedCall = call};
        EXPECT_EQ(gzipStream(streamOf("abc").get(), refusing.callback(), -15), code);
    }
}

TEST_F(ZFile, GzipStreamCountsFromThePresentPosition) {
    for (const int rest : {1, 32768, 65536, 65537}) {
        const std::string content = support::noise(100 + rest);
        const platform::Stream file = streamOf(content);
        support::outputOf("touch -d @258 stream");
        std::fseek(file.get(), 100, SEEK_SET);
        Recorder output;
        ASSERT_EQ(gzipStream(file.get(), output.callback(), -15), 0);
        EXPECT_EQ(support::toHex(output.bytes.substr(0, 10)), "1f8b0800020100000003");
        EXPECT_TRUE(judges::unpacked(kZFormatGzip, output.bytes) == content.substr(100)) << rest;
    }
}

TEST_F(ZFile, AnEmptyFileGivesNoDeflateDataButAWholeGzipMember) {
    Recorder raw, gzip;
    EXPECT_EQ(deflateStream(streamOf("").get(), raw.callback(), -15), 0);
    EXPECT_EQ(raw.calls, 0);
    EXPECT_EQ(gzipStream(streamOf("").get(), gzip.callback(), -15), 0);
    EXPECT_EQ(support::toHex(gzip.bytes.substr(10)), "03000000000000000000");
    EXPECT_EQ(judges::python("zlib.decompress(b, 31)", gzip.bytes), "");

    put("empty", "");
    EXPECT_EQ(gzipFile("empty", "empty.gz", -15), 0);
    support::outputOf("gzip -t empty.gz");
}

TEST_F(ZFile, InflateStreamGoesOnWhenInputAndPieceEndTogether) {
    const std::string plain(32768, 'a');
    std::string stream = judges::python("(c := zlib.compressobj(wbits=-15)).compress(b) + c.flush(2)", plain);
    while (stream.size() < 40'000) stream += fromHex("000000ffff");  // Empty blocks.

    Recorder output;
    EXPECT_EQ(inflateStream(streamOf(stream + fromHex("0300") + "ignored").get(), output.callback(), -15), 0);
    EXPECT_TRUE(output.bytes == plain);
    EXPECT_EQ(inflateStream(streamOf(stream).get(), output.callback(), -15), -6);
    EXPECT_EQ(inflateStream(streamOf(stream + "\x07").get(), output.callback(), -15), -4);
}

TEST_F(ZFile, ZcompressFileTakesARange) {
    const std::string plain = judges::sample();
    put("src", plain);
    for (const long long length : {-1, 0, 1, 65536, 70'000, 9'000'000}) {
        ASSERT_EQ(zcompressFile(kZFormatGzip, "src", -200'000, SEEK_END, "dst", length, -15), 0);
        EXPECT_TRUE(judges::unpacked(kZFormatGzip, contentOf("dst")) ==
                    plain.substr(plain.size() - 200'000, length > 0 ? length : plain.npos))
            << length;
    }
}

TEST_F(ZFile, GunzipFileRefusesDamage) {
    put("plain", "some text");
    const std::string member = support::outputOf("gzip -c plain");
    put("whole", member);
    EXPECT_EQ(gunzipFile("whole", "new\\folder\\file"), 0);
    EXPECT_EQ(contentOf("new/folder/file"), "some text");

    Recorder output;
    put("cut", member.substr(0, member.size() - 1));
    put("wrong", member.substr(0, member.size() - 8) + "????" + member.substr(member.size() - 4));
    put("foreign", "no gzip member");
    put("twice", member + member);
    EXPECT_EQ(gunzipFile("whole", FuncOnOutput()), -1);
    EXPECT_EQ(gunzipFile("cut", output.callback()), -4);
    EXPECT_EQ(gunzipFile("wrong", output.callback()), -4);
    EXPECT_EQ(gunzipFile("twice", output.callback()), -4);
    EXPECT_THAT(printedBy([] { EXPECT_EQ(gunzipFile("foreign", "dst"), -2); }),
                testing::AllOf(testing::HasSubstr("gunzip.update error -3\n"),
                               testing::EndsWith("readFile64 error -104\ngunzipFile error -3\n")));
    EXPECT_THAT(printedBy([] { EXPECT_EQ(gunzipFile("whole", support::fullFile().string()), -2); }),
                testing::StartsWith("writeToFile error -2\n"));
}

}  // namespace
}  // namespace quarn
