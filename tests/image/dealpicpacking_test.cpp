/*
 * Follows a logo from the conversion into the scratch folder "Temp" and on into a package. The
 * size in the package comes from the last `generateLogo` of the same `CDealPic`, its files from
 * "Temp", so both have to be in place before `packHmiLogo`. The other tests pin down how a copy
 * treats links, which negative code tells of which failed step, and that reading a file replaces
 * earlier text.
 */
#include "image/dealpic.h"
#include "support/packages.h"

namespace {

using namespace support;
using DealPicPacking = InTempFolder;

TEST_F(DealPicPacking, PacksTheScratchFolderWithTheSizeOfTheLastConversion) {
    put("picture", "P6\n4 4\n255\n" + noise(48));
    CDealPic converter;
    int type = 2;
    ASSERT_EQ(converter.generateLogo(type, 16, 8, L"picture", L"made"), 0);
    EXPECT_EQ(converter.copyFile2TempDir(L"sub/logo.bin", L"made"), 0);
    EXPECT_EQ(converter.packHmiLogo(L""), -1);
    EXPECT_EQ(converter.packHmiLogo(L"p.osf3"), 0);

    EXPECT_EQ(converter.deleteTempDir(), 0);
    // "Temp" is gone, so packing fails. The listing below still finds the earlier package, which
    // the failed call must leave alone.
    EXPECT_EQ(converter.packHmiLogo(L"p.osf3"), -5);
    EXPECT_EQ(listingOf("p.osf3"), std::string(ktpf::kKindTag) +
                                       "\n{\n\t\"PIF\" : \"16_8\",\n\t\"PLFI\" : \"Hmi.lgo\",\n"
                                       "\t\"PLVS\" : \"Q14T517_V3.6.41_D20190617\"\n}\n\n"
                                       "sub: folder\nsub\\logo.bin: bmp 16x8\n");
}

TEST_F(DealPicPacking, ACopyReplacesALinkOfItsName) {
    put("source", "logo");
    put("kept", "precious");
    std::filesystem::create_directory("Temp");
    // The target of a link is resolved from the folder that holds the link, so this one leads out
    // of "Temp" to "kept".
    std::filesystem::create_symlink("../kept", "Temp/logo.bin");
    EXPECT_EQ(CDealPic::copyFile2TempDir(L"logo.bin", L"source"), 0);
    EXPECT_EQ(contentOf("kept"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink("Temp/logo.bin"));
    EXPECT_EQ(contentOf("Temp/logo.bin"), "logo");

    // The scratch folder itself.
    std::filesystem::remove_all("Temp");
    put("elsewhere/logo.bin", "precious");
    std::filesystem::create_directory_symlink("elsewhere", "Temp");
    EXPECT_EQ(CDealPic::copyFile2TempDir(L"logo.bin", L"source"), 0);
    // The link that stood for "Temp" is replaced by a real folder, and the file behind it keeps
    // its content.
    EXPECT_EQ(contentOf("elsewhere/logo.bin"), "precious");
    EXPECT_FALSE(std::filesystem::is_symlink("Temp"));
    EXPECT_EQ(contentOf("Temp/logo.bin"), "logo");
}

TEST_F(DealPicPacking, ACopyTellsTheStepThatFailed) {
    put("source", "content");
    // An empty name, a way out of the folder, an absolute path and a part that begins with a dot
    // are all refused before anything is written.
    for (const wchar_t* name : {L"", L"..\\out", L"/out", L".sub\\a"}) {
        EXPECT_EQ(CDealPic::copyFile2TempDir(name, L"source"), -1);
    }
    EXPECT_EQ(CDealPic::copyFile2TempDir(L"a", L""), -1);
    EXPECT_EQ(CDealPic::copyFile2TempDir(std::wstring(255, L'a'), L"source"), -2);
    // `-A` lists hidden files too: not even "Temp" or a half-made copy is left behind.
    EXPECT_EQ(outputOf("ls -A"), "source\n");

    put("Temp/file", "");
    // "file" is a plain file in "Temp", so it cannot serve as the folder of "a".
    EXPECT_EQ(CDealPic::copyFile2TempDir(L"file\\a", L"source"), -3);
    EXPECT_EQ(CDealPic::copyFile2TempDir(L"a", L"missing"), -4);
}

TEST_F(DealPicPacking, ReadingReplacesTheText) {
    std::string data = "earlier";
    EXPECT_EQ(CDealPic::readFileData(L"file", data), -1);
    // The empty file comes last, when `data` still holds 1000 bytes that have to go.
    for (const std::string& content : {noise(1000), std::string()}) {
        put("file", content);
        EXPECT_EQ(CDealPic::readFileData(L"file", data), 0);
        EXPECT_EQ(data, content);
    }
}

}  // namespace
