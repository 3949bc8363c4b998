/*
 * Packs osf2 and osf3 files with COsfPacker and reads them back, or compares the trace that
 * packOsf3 prints. That trace holds the JSON description, so traceOf is enough to check the
 * resolution and the bit masks without opening the container. The masks come from
 * LogoCfg/HmiSize_Append.xml in the current folder, which a test writes before it packs. Failures
 * must leave an earlier file as it was.
 */
#include "package/osfpacker.h"

#include "support/packages.h"

namespace {

using namespace support;
using testing::HasSubstr;
using Units = std::vector<_HMIResolutionInfo>;

class OsfPacker : public InTempFolder {
protected:
    OsfPacker() { put("source/a", "first"); }

    /// The trace of `packOsf3`, which holds the description.
    static std::string traceOf(COsfPacker& packer, const std::wstring& resolution, const Units& units = {}) {
        return printedBy([&] { EXPECT_EQ(packer.packOsf3(L"p.osf3", L"source", L"B", resolution, units), 0); });
    }
};

TEST_F(OsfPacker, Osf2HoldsTheSourcesThatExist) {
    put("source/b", noise(200000));
    put("source/c", "");
    EXPECT_EQ(COsfPacker().packOsf2(L"new\\p.osf2", {{L"source/b", L"logo"},
                                                     {L"source/missing", L"left out"},
                                                     {L"source/a", L"sub\\grün"},
                                                     {L"source/c", L"empty"}}),
              0);
    // A missing source is passed over without an error. The entries come in the order of their
    // source paths, a, b, c, not in the order given.
    EXPECT_EQ(listingOf("new/p.osf2"), "sub/grün: first\nlogo: 200000 bytes\nempty: \n");
}

TEST_F(OsfPacker, AFailedOsf2LeavesTheEarlierOne) {
    put("source/b", noise(200000));
    COsfPacker packer;
    ASSERT_EQ(packer.packOsf2(L"p.osf2", {{L"source/b", L"logo"}}), 0);
    const std::string earlier = contentOf("p.osf2");
    const std::size_t descriptors = openDescriptors();

    // Noise does not shrink, so the file is longer than 200000 bytes and the subtraction cannot
    // wrap below zero.
    for (const std::size_t missing : {1, 30, 100, 100000, 200000}) {
        const FileSizeLimit limit(earlier.size() - missing);
        EXPECT_EQ(packer.packOsf2(L"p.osf2", {{L"source/b", L"logo"}}), -1) << missing;
    }
    EXPECT_EQ(packer.packOsf2(L"p.osf2", {{L"source", L"a folder"}}), -1);
    EXPECT_EQ(packer.packOsf2(L"p.osf2", {{L"source/a", L""}}), -1);
    for (const wchar_t* path : {L"", L"source", L"p.osf2/below"}) EXPECT_EQ(packer.packOsf2(path, {}), -1);

    EXPECT_TRUE(contentOf("p.osf2") == earlier);
    EXPECT_EQ(outputOf("ls -A"), "p.osf2\nsource\n");
    // An equal count shows that the failed attempts closed what they had opened.
    EXPECT_EQ(openDescriptors(), descriptors);
}

TEST_F(OsfPacker, TheDescriptionIsExact) {
    const std::string board = "ü板😀\"\\uabcd/\b\f\n\r\t\x1f\x0b\x7f";
    const std::string json =
        "{\n"
        "\t\"MIF\" : \"ü板😀\\\"\\\\uabcd/\\b\\f\\n\\r\\t\\u001F\\u000B\x7f\",\n"
        "\t\"PIF\" : \"1024_600\",\n"
        "\t\"PLFI\" : \"Hmi.lgo\",\n"
        "\t\"PLVS\" : \"Q14T517_V3.6.41_D20190617\",\n"
        "\t\"Path\" : \"0X0,0X0,0X0,0X0\"\n"
        "}\n";
    const std::string printed = printedBy([] {
        // The emoji is given as two surrogates, which have to be joined into one character of four
        // UTF-8 bytes. The size 168 in the trace counts such bytes, not characters.
        const wchar_t* wideBoard = L"ü板\xD83D\xDE00\"\\uabcd/\b\f\n\r\t\x1f\x0b\x7f";
        EXPECT_EQ(COsfPacker().packOsf3(L"p.osf3", L"source", wideBoard, L"1024x600", {}), 0);
    });
    EXPECT_EQ(printed, "sBoard = " + board + "\nsCustomInfo size = 168, value = " + json + "\ntgza done 768\n");
    EXPECT_EQ(listingOf("p.osf3"), ktpf::kKindTag + ("\n" + json) + "\na: first\n");
}

TEST_F(OsfPacker, TheResolutionIsReadAsFarAsItGoes) {
    COsfPacker packer;
    // Just a small x directly after the first number leads to the second; blanks and a sign may
    // stand before a number, and text after it is ignored.
    for (const auto& [resolution, size] : {std::pair{L"", "0_0"},
                                           {L"x480", "0_0"},
                                           {L"800", "800_0"},
                                           {L"800X480", "800_0"},
                                           {L"800 x480", "800_0"},
                                           {L" +800x -48px", "800_-48"}}) {
        EXPECT_THAT(traceOf(packer, resolution), HasSubstr("\"PIF\" : \"" + std::string(size) + '"'));
    }
}

TEST_F(OsfPacker, EveryMatchingRowSetsItsBit) {
    // Each group adds to the mask of its platform. For Q5, a row without BitIndex sets bit 0 and "
    // 31st" is read as 31, which gives 0X80000001; for MV, bits 1 and 3 make 0XA. Indices 32 and
    // -1 set nothing, and neither do the groups with another case, q8 and b, or with a platform
    // outside the four masks.
    put("LogoCfg/HmiSize_Append.xml", R"(<Any>
        <G Type="B" Platform="Q5"><R Value="1x1"/><R Value="1x1" BitIndex=" 31st"/><R Value="2x2" BitIndex="4"/></G>
        <!-- a comment --> <G Type="B" Platform="Q8">text<Other Value="1x1" BitIndex="3"/></G>
        <G Type="板" Platform="MV"><R Value="2x2" BitIndex="1"/><R Value="2x2" BitIndex="3"/></G>
        <G Platform="TL508"><R BitIndex="8"/></G>
        <G Type="B" Platform="TL508"><R Value="1x1" BitIndex="32"/><R Value="1x1" BitIndex="-1"/></G>
        <G Type="B" Platform="MV7810"><R Value="1x1" BitIndex="5"/></G>
        <G Type="B" Platform="q8"><R Value="1x1" BitIndex="6"/></G>
        <G Type="b" Platform="Q8"><R Value="1x1" BitIndex="7"/></G>
    </Any>)");
    COsfPacker packer;
    EXPECT_THAT(traceOf(packer, L"", {{L"B", L"1x1"}, {L"板", L"2x2"}}), HasSubstr("\"0X80000001,0X8,0XA,0X0\""));
    // The empty unit matches the group and row that lack Type and Value, which sets bit 8, 0X100.
    // The other masks are still there because the same packer adds to what it had.
    EXPECT_THAT(traceOf(packer, L"", {{}}), HasSubstr("\"0X80000001,0X8,0XA,0X100\""));
}

TEST_F(OsfPacker, TheTableMayBeMissingBrokenOrWithoutARoot) {
    EXPECT_EQ(COsfPacker().loadXmlInfo(), -1);
    put("LogoCfg/HmiSize_Append.xml", "<Any><G>");
    EXPECT_EQ(COsfPacker().loadXmlInfo(), -1);
    // A comment alone is read without an error but has no root element, which counts as an empty
    // table, not as a failure.
    put("LogoCfg/HmiSize_Append.xml", "<!-- nothing -->");
    EXPECT_EQ(COsfPacker().loadXmlInfo(), 0);
}

TEST_F(OsfPacker, Osf3TellsTheStepThatFailed) {
    // With this resolution the description takes 125 bytes besides the board, so a board of 255 -
    // 125 = 130 letters just fits and one more gives -4.
    const auto pack = [](const wchar_t* path, const wchar_t* source, std::size_t boardLength) {
        return COsfPacker().packOsf3(path, source, std::wstring(boardLength, L'B'), L"800x480", {});
    };
    EXPECT_EQ(pack(L"", L"source", 1), -1);
    EXPECT_EQ(pack(L"p.osf3", L"", 1), -1);
    EXPECT_EQ(pack(L"p.osf3", L"source", 256 - 125), -4);
    EXPECT_EQ(pack(L"p.osf3", L"missing", 1), -5);
    // The failed calls, the last of which got as far as the payload, leave no file behind.
    EXPECT_EQ(outputOf("ls -A"), "source\n");

    EXPECT_EQ(pack(L"p.osf3", L"source", 255 - 125), 0);
    EXPECT_THAT(listingOf("p.osf3"), testing::EndsWith("}\n\na: first\n"));
}

}  // namespace
