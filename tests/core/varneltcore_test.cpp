// What the managed class cannot reach or provoke; tests/managed has the rest.
#include "core/varneltcore.h"

#include <sys/stat.h>

#include "support/otherusers.h"
#include "support/packages.h"

namespace {

using namespace support;
using Core = InTempFolder;

TEST_F(Core, TheLaterSeriesOrDeviceHoldsAndEveryChildNodeCounts) {
    put("LogoCfg/HmiSize.xml", R"(<HMI>
        <Series Name="S"><D Name="dropped"><R Value="1x1"/></D></Series>
        <Series Name="S"><D Name="d"><R Value="1x1"/></D><!-- no node --><Other Name="d"><R Value="2x2"/></Other></Series>
        <Series><D Name="d">text</D></Series>
        <Group><Series Name="nested"><D Name="d"><R Value="2x2"/></D></Series></Group>
    </HMI>)");
    CVarneltCore core;
    // The second "S" replaces the first. Inside it the later child named "d" wins whatever its
    // tag, so `Other` with 2x2 holds and `D` with 1x1 does not.
    EXPECT_TRUE(core.isExistsDevice(L"S", L"d", L"2x2"));
    // A series without a name answers to the empty name, and a device that has only text to the
    // empty resolution.
    EXPECT_TRUE(core.isExistsDevice(L"", L"d", L""));
    EXPECT_FALSE(core.isExistsDevice(L"S", L"d", L"1x1"));
    EXPECT_FALSE(core.isExistsDevice(L"S", L"dropped", L"1x1"));
    // A `Series` counts only directly under the root; one inside `Group` is passed over.
    EXPECT_FALSE(core.isExistsDevice(L"nested", L"d", L"2x2"));

    put("LogoCfg/HmiSize.xml", "<HMI/>");
    EXPECT_EQ(core.initDeviceCfg(), -2);
    put("LogoCfg/HmiSize.xml", "");
    EXPECT_EQ(core.initDeviceCfg(), -1);
    // Neither failed load, -2 without any series and -1 for an empty file, may cost the table that
    // was read before.
    EXPECT_TRUE(core.isExistsDevice(L"S", L"d", L"2x2"));
}

TEST(CoreRules, PlatformsThatShareALogoFormAreToldApart) {
    for (const auto& [series, device, expected] : {std::tuple{L"GX32", L"KM7300", L"Q8"},
                                                   {L"GX32", L"g1", L"MV7810"},
                                                   {L"km", L"km7300", L"unchanged"},
                                                   {L"", L"", L"unchanged"}}) {
        // The marker shows that a failed lookup leaves the caller's string alone; the expected
        // code is derived from it.
        std::wstring platformName = L"unchanged";
        const int code = CVarneltCore::getPlatformName(series, device, platformName);
        EXPECT_EQ(platformName, expected);
        EXPECT_EQ(code, platformName == L"unchanged" ? -1 : 0);
    }
}

TEST(CoreRules, OnlyBinType1StandsForTheFlag) {
    for (const auto& [binType, device, expected] : {std::tuple{1, L"KM2300", 4}, {2, L"KM2300", 1}, {1, L"KM1", -1}}) {
        int picType = 0;
        const int code = CVarneltCore::getPicType(picType, L"KM", device, CVarneltCore::BinType{binType}, false);
        // Unlike the platform name, the type is overwritten on failure: it starts as 0 and must
        // end as -1, so one expected value serves both checks.
        EXPECT_EQ(std::pair(code, picType), std::pair(expected < 0 ? -1 : 0, expected));
    }
}

TEST_F(Core, AJobSurvivesWritesThatFail) {
    put("LogoCfg/HmiSize.xml", R"(<HMI><Series Name="fx"><D Name="d"><R Value="16x8"/></D></Series></HMI>)");
    // 4 x 4 pixels of 3 bytes make the 48 bytes.
    put("picture", "P6\n4 4\n255\n" + noise(48));
    put("extra", noise(50000));
    put("out/p.osf2", "earlier");
    put("out/p.osf3", "earlier");
    CVarneltCore core;
    ASSERT_EQ(core.addDefaultUnit(L"fx", L"d", L"B", L"16x8", L"picture", false), 0);
    ASSERT_EQ(core.addAppendLogoUnit(L"fx", L"Q8", L"8x4", L"picture"), 0);
    ASSERT_EQ(core.addFile2Osf3(L"extra", L"whole"), 0);

    // The 50000 bytes of "extra" exceed both limits. With room for 100 bytes the job already stops
    // with -6; with 40000 it gets as far as -5, the code that a blocked ".osf3" package gives in
    // the next test.
    for (const auto& [room, code] : {std::pair{100, -6}, {40000, -5}}) {
        const FileSizeLimit limit(room);
        EXPECT_EQ(core.addFile2Osf3(L"extra", L"partial"), -3);
        // Adding under a name already taken must not harm the copy there: the last listing still
        // has "whole" with 50000 bytes, and no "partial".
        EXPECT_EQ(core.addFile2Osf3(L"extra", L"whole"), -3);
        EXPECT_EQ(core.makeLogoFile(L"out/p"), code);
    }
    // Both earlier packages stand unchanged, and `-A` would also show a hidden temporary file.
    EXPECT_EQ(outputOf("ls -A out; cat out/*"), "p.osf2\np.osf3\nearlierearlier");

    // The limit ended with the loop, and the same object finishes the job without its units being
    // added again.
    EXPECT_EQ(core.makeLogoFile(L"out/p"), 0);
    EXPECT_EQ(outputOf("ls -A out"), "p.osf2\np.osf3\n");
    EXPECT_EQ(listingOf("out/p.osf2"), "logo.bin: resource 16x8\n");
    EXPECT_THAT(listingOf("out/p.osf3"), testing::EndsWith("}\n\nlogo.bin: resource 16x8\nQ8: folder\nQ8\\8x4: folder\n"
                                                           "Q8\\8x4\\logo.bin: bmp 8x4\nwhole: 50000 bytes\n"));
}

TEST_F(Core, AJobThatFailsPutsBackAPackageThatItsOwnerMayNotRead) {
    if (!mayActAsOthers()) return;
    put("LogoCfg/HmiSize.xml", R"(<HMI><Series Name="fx"><D Name="d"><R Value="16x8"/></D></Series></HMI>)");
    put("picture", "P6\n4 4\n255\n" + noise(48));
    // A released package of root's, to which a user's package may be a link.
    put("released/p.osf2", "earlier");
    CVarneltCore core;
    ASSERT_EQ(core.addDefaultUnit(L"fx", L"d", L"B", L"16x8", L"picture", false), 0);
    // The job runs as another user, who has to get through this folder to reach "out".
    ASSERT_EQ(chmod(".", 0755), 0);
    // A folder in the place of the ".osf3" package fails the job once the ".osf2" package has taken its place.
    std::filesystem::create_directories("out/p.osf3");
    // The mode of a file, or the target of a link.
    for (const std::string earlier : {"200", "0", "../released/p.osf2", "../released/gone"}) {
        const bool isLink = earlier.starts_with("..");
        // This removes a link itself, not the package it points to.
        std::filesystem::remove("out/p.osf2");
        if (isLink) {
            std::filesystem::create_symlink(earlier, "out/p.osf2");
        } else {
            put("out/p.osf2", "earlier");
            ASSERT_EQ(chmod("out/p.osf2", std::stoi(earlier, nullptr, 8)), 0);
        }
        // With `-R` a link changes hands but its target does not, so the released package stays
        // root's, as the last check confirms.
        outputOf("chown -R " + ownerAndGroup(kFirstUser) + " out");
        EXPECT_EQ(resultAs(kFirstUser, [&] { return core.makeLogoFile(L"out/p"); }), -5) << earlier;
        // `%N` prints a link with its target, and a link's own mode reads 777. A file of mode 200
        // gives "200 'out/p.osf2'".
        const std::string putBack = isLink ? "777 'out/p.osf2' -> '" + earlier + "'\n" : earlier + " 'out/p.osf2'\n";
        // Hidden names included, nothing else stands there.
        EXPECT_EQ(outputOf("find out -mindepth 1 -exec stat -c '%a %N' {} + | sort -k2"),
                  putBack + "755 'out/p.osf3'\n")
            << earlier;
        if (!isLink) {
            EXPECT_EQ(contentOf("out/p.osf2"), "earlier") << earlier;
        }
    }
    // A job that wrote through a link would show here as changed content, or as a second file
    // named "gone".
    EXPECT_EQ(outputOf("stat -c '%a %U' released/*; cat released/*"), "644 root\nearlier");
}

}  // namespace
