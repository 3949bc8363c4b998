/*
 * Converts pictures into logos of the types 1 to 5 and checks the outcome: the pixels against
 * Pillow, the result codes, the printed text and the files that remain. The tests work in a
 * temporary folder with relative names, and `Converter` puts a small "source" there before each of
 * them. Most go through `convert`, which keeps the printed text in `m_printed`; `takeFiles` then
 * lists what came of it and clears the folder for the next round. `m_converter` lives as long as
 * the test and remembers the arguments of the last conversion, so the order of calls matters where
 * a single step is called by itself.
 */
#include "image/dealpic.h"

#include <set>

#include "image/fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace support;

constexpr int kTypes[] = {1, 2, 3, 4, 5};
// The names that the tests below take up beforehand with a link, or give to the source or the
// destination, to see that a conversion copes with them.
constexpr const char* kWorkFiles[] = {"CurLoad.jpg", "CurLoad.png", "CurLoad.bmp", "CurLoad.ppm",
                                      "curTemp.jpg", "logo.bmp",    "logo.bin"};

class Converter : public PictureTest {
protected:
    // Tests that need another picture overwrite this one with a script.
    Converter() { put("source", noisyPixmap()); }

    /// Makes "logo1" to "logo5".
    void convertToAllTypes(const std::wstring& source, image::Size size) {
        for (const int type : kTypes) {
            // A logo left by an earlier source could otherwise pass for the one that is made now.
            fs::remove("logo" + std::to_string(type));
            // A failed `ASSERT_EQ` leaves only this helper; the test that called it goes on.
            ASSERT_EQ(convert(type, source, L"logo" + std::to_wstring(type), size), 0) << type;
            EXPECT_THAT(m_printed, testing::Not(testing::HasSubstr("warning")));
        }
    }

    /// Everything but the source; they are removed.
    static std::set<std::string> takeFiles() {
        std::set<std::string> names;
        for (const fs::path& file : fs::directory_iterator(".")) names.insert(file.filename());
        // Taken out of the set before the loop below, so the file itself stays on disk.
        names.erase("source");
        // `fs::remove` also takes links and empty directories, but it throws on a directory with
        // content. Tests that keep such a directory have to clean up by themselves.
        for (const std::string& name : names) fs::remove(name);
        return names;
    }
};

TEST_F(Converter, EveryFormIsCloseToALanczosResize) {
    for (const std::string making :
         {"photograph((4000, 3000)).save('source', 'JPEG', quality=92)", "artwork((2400, 1440)).save('source', 'PNG')",
          "artwork((333, 500)).save('source', 'PNG')"}) {
        SCOPED_TRACE(making);
        python(making);
        convertToAllTypes(L"source", {800, 480});
        // The least PSNR depends on the type. By the usual formula with a peak of 255, 31 dB is a
        // root mean square error of about 7 levels and 27 dB one of about 11. The source is put on
        // black first, as the artwork may be transparent.
        python(R"(
expected = on_black(Image.open('source')).resize((800, 480), Image.LANCZOS)
for kind, least in {1: 31, 2: 34, 3: 33, 4: 27, 5: 31}.items():
    measured = psnr(read_logo(kind, f'logo{kind}'), expected)
    assert measured >= least, (kind, measured)
)");
    }
}

TEST_F(Converter, AJpegLogoKeepsTheBrightnessOfAPixelBesideAThinLine) {
    // Three pixels of a block are a vivid red, the fourth and the blocks around it greyish.
    python(R"(
picture = Image.new('RGB', (8, 8), (116, 64, 68))
for at in (2, 2), (3, 2), (2, 3): picture.putpixel(at, (255, 38, 0))
picture.save('source', 'PNG')
)");
    // Logos of both types are read as type 1, so the script needs no change between them. The
    // limit holds for the worst pixel, not for the average, in which a few wrong ones would be
    // lost.
    for (const int type : {1, 5}) {
        ASSERT_EQ(convert(type, L"source", L"logo", {8, 8}), 0);
        python(R"(
luma = lambda picture: np.asarray(picture.convert('L'), float)
assert np.abs(luma(read_logo(1, 'logo')) - luma(Image.open('source'))).max() < 20
)");
        // Without this, the second round could be judged by the logo of the first.
        fs::remove("logo");
    }
}

TEST_F(Converter, APictureOf224ColoursAndTheRightSizeComesThroughUnchanged) {
    // Neighbours that differ by 1, and rows that need filling in a BMP.
    python(R"(
steps = np.arange(61 * 33).reshape(33, 61) % 224
Image.fromarray(np.dstack([steps, steps // 2, 255 - steps]).astype('B')).save('source', 'PNG')
)");
    // The target has the size of the source, so nothing is resized. A row of 61 pixels is 183
    // bytes, which a BMP fills up to 184. With 2013 pixels, each of the 224 colours occurs at
    // least 8 times.
    convertToAllTypes(L"source", {61, 33});
    // An infinite PSNR means that not one pixel differs. The other types are made too, but not
    // held to this.
    python("for kind in 2, 4: assert psnr(read_logo(kind, f'logo{kind}'), Image.open('source')) == np.inf, kind");
}

TEST_F(Converter, ThePaletteKeepsFlatColoursExactAndSmallMarksVisible) {
    // A grey photograph competes for the palette with two flat areas and a red mark of 4 pixels
    // among 384000. A choice by frequency alone would drop the mark.
    python(R"(
picture = photograph((800, 480)).convert('L').convert('RGB')
picture.paste((0, 0, 0), (0, 0, 200, 480))
picture.paste((131, 130, 127), (200, 0, 300, 480))
picture.paste((255, 0, 0), (400, 0, 402, 2))
picture.save('source', 'PNG')
)");
    ASSERT_EQ(convert(4, L"source", L"logo", {800, 480}), 0);
    // The points at x = 0, 200 and 400 of the top row lie in the black area, the grey one and the
    // red mark.
    python(R"(
logo = read_logo(4, 'logo')
assert [logo.getpixel((x, 0)) for x in (0, 200, 400)] == [(0, 0, 0), (131, 130, 127), (255, 0, 0)]
)");
}

TEST_F(Converter, EachRouteLeavesItsOwnWorkFiles) {
    // Entry `type - 1` belongs to `type`.
    const std::set<std::string> left[] = {
        {"logo", "CurLoad.jpg"}, {"logo"}, {"logo", "CurLoad.jpg"}, {"logo", "CurLoad.ppm"}, {"logo", "CurLoad.jpg"}};
    for (const int type : kTypes) {
        // The backslash counts as a separator: the file is expected as "logo" in the current
        // folder, not under a name that contains the backslash.
        ASSERT_EQ(convert(type, L"source", L".\\logo", {1, 1}), 0);
        // The number after LINE is compared as text, so it has to stay 123 even when the code that
        // prints it moves.
        EXPECT_THAT(m_printed, testing::StartsWith("func = CDealPic::generateLogo, nKmType = " + std::to_string(type) +
                                                   ", LINE = 123\n"));
        EXPECT_EQ(takeFiles(), left[type - 1]) << type;
    }
}

TEST_F(Converter, BadArgumentsGiveMinusOneAndNoLogo) {
    put("empty", "");
    // The whole pixmap has 781 bytes, 13 of header and 768 of pixels, so this cut falls among the
    // pixels.
    put("cut", noisyPixmap().substr(0, 400));
    for (const int type : kTypes) {
        // Besides missing and damaged files there is a directory, and a device without an end, on
        // which reading until the end would never return.
        for (const wchar_t* source : {L"", L"missing", L"empty", L"cut", L".", L"/dev/zero"}) {
            EXPECT_EQ(convert(type, source, L"logo"), -1) << type << source;
        }
        // 60000 x 60000 is 3.6 billion pixels, more than an `int` can count.
        for (const image::Size size : {image::Size{0, 9}, {9, 0}, {-9, -9}, {60000, 60000}, {INT_MAX, 1}}) {
            EXPECT_EQ(convert(type, L"source", L"logo", size), -1) << type << " " << size.width;
        }
        EXPECT_EQ(convert(type, L"source", L""), -1);
    }
    for (const int type : {0, 6}) EXPECT_EQ(convert(type, L"source", L"logo"), -1);
    // Neither a logo nor a work file may remain, only the two files put here above.
    EXPECT_THAT(takeFiles(), testing::ElementsAre("cut", "empty"));

    // Depends on the last call of the loop above: type 6 was refused, but its source and size were
    // valid and are used now.
    EXPECT_EQ(m_converter.generateImage2Png(), 0) << "an unknown type stores the arguments all the same";
    // The result does not matter here. The call only stores a missing source for the next step, as
    // the one after it stores a size of 0.
    convert(2, L"missing", L"logo");
    EXPECT_EQ(m_converter.generateImage2Jpg(), -1);
    convert(2, L"source", L"logo", {0, 0});
    EXPECT_EQ(m_converter.generateImage2Jpg(), -2);
}

TEST_F(Converter, AWorkFileThatCannotBeWrittenFailsItsStep) {
    const struct {
        int type;
        const char* file;
        int code;
    } cases[] = {{1, "CurLoad.jpg", -1}, {1, "curTemp.jpg", -7}, {2, "CurLoad.png", -1}, {2, "CurLoad.bmp", -3},
                 {3, "CurLoad.jpg", -1}, {3, "logo.bmp", -7},    {3, "logo.bin", -6},    {4, "CurLoad.png", -1},
                 {4, "CurLoad.ppm", -1}, {4, "logo.bin", -6}};
    for (const auto& [type, file, code] : cases) {
        // A directory of that name cannot be opened for writing, which makes exactly this step
        // fail.
        fs::create_directory(file);
        EXPECT_EQ(convert(type, L"source", L"logo"), code) << type << " " << file;
        // `takeFiles` also removes the directory, so that the next case fails at its own file.
        EXPECT_FALSE(takeFiles().contains("logo"));
    }
    const FileSizeLimit limit(100);
    // 40 x 24 pixels at one byte each are already 960 bytes, far above the limit.
    for (const int type : kTypes) EXPECT_EQ(convert(type, L"source", L"logo"), -1) << type;
}

TEST_F(Converter, AWorkFileIsNeverWrittenThroughALink) {
    put("kept/file", "precious");
    for (const int type : kTypes) {
        for (const char* file : kWorkFiles) {
            fs::create_symlink("kept/file", file);
            EXPECT_EQ(convert(type, L"source", L"logo"), 0) << type << " " << file;
            EXPECT_TRUE(contentOf("kept/file") == "precious") << type << " " << file;
            // `symlink_status` looks at the link itself. A work file that was moved to "logo"
            // while still a link would be found out here.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("logo"))) << type << " " << file;
            // Removes the links, not what they point to. `takeFiles` would throw here, as "kept"
            // is a directory with content.
            for (const char* name : kWorkFiles) fs::remove(name);
            fs::remove("logo");
        }
    }
}

TEST_F(Converter, TheColourStepNeverWritesThroughALink) {
    // The raw string is closed and opened again around `VARNELT_SOURCE_DIR`, as a macro is not
    // replaced inside a literal. The nine teal pixels show that the picture was written, not
    // merely withheld.
    python(R"(
import sys
sys.path.insert(0, ')" VARNELT_SOURCE_DIR R"(/src/image')
import convlogo
Image.new('RGB', (3, 3), 'teal').save('picture.png')
Path('kept').write_text('precious')
os.symlink('kept', 'out.png')
convlogo.convLogoImg('picture.png', 'out.png')
assert Path('kept').read_text() == 'precious' and not os.path.islink('out.png')
assert Image.open('out.png').getcolors() == [(9, (0, 128, 128))]
)");
}

TEST_F(Converter, AMoveThatFailsLeavesTheDestinationAsItWas) {
    for (const int type : kTypes) {
        // The folder "missing" does not exist, and in the next case the destination is the source
        // itself. Both fail with -7, and the source keeps its bytes.
        EXPECT_EQ(convert(type, L"source", L"missing\\logo"), -7) << type;
        EXPECT_EQ(convert(type, L"source", L"source"), -7) << type;
        EXPECT_EQ(contentOf("source"), noisyPixmap());
    }

    put("logo.bin", "an earlier logo");
    // The destination is reached through a link whose target has the name of a work file. The
    // conversion has to fail before it replaces the earlier logo.
    fs::create_symlink("logo.bin", "link");
    EXPECT_EQ(convert(3, L"source", L"link"), -7);
    EXPECT_TRUE(contentOf("link") == "an earlier logo");
}

TEST_F(Converter, TheSourceAndTheDestinationMayHaveTheNameOfAWorkFile) {
    for (const int type : kTypes) {
        ASSERT_EQ(convert(type, L"source", L"logo"), 0);
        // Made with names that collide with nothing. The logos below must equal it byte for byte,
        // so a conversion has to be repeatable.
        const std::string expected = contentOf("logo");
        takeFiles();
        for (const fs::path name : kWorkFiles) {
            SCOPED_TRACE(std::to_string(type) + " " + name.string());
            fs::copy_file("source", name);
            ASSERT_EQ(convert(type, (folder() / name).wstring(), L"logo"), 0);
            // The source has the name of a work file here, and must survive the conversion
            // unchanged.
            EXPECT_TRUE(contentOf(name) == noisyPixmap());
            EXPECT_TRUE(contentOf("logo") == expected);
            takeFiles();

            ASSERT_EQ(convert(type, L"source", L".\\" + name.wstring()), 0);
            EXPECT_TRUE(contentOf(name) == expected);
            takeFiles();
        }
    }
}

TEST_F(Converter, TheResourceImageIsWholeBlocks) {
    // Pads with zero bytes up to `size`, which must not be less than the length of `bytes`, as the
    // difference is unsigned.
    const auto filled = [](std::string bytes, std::size_t size) { return bytes.append(size - bytes.size(), '\0'); };
    const std::string header = filled("RSCE" + fromHex("000000000101010001000000"), 512);
    const struct {
        std::size_t size, filledSize;
        const char* sizeField;
    } cases[] = {{0, 0, "00000000"}, {1024, 1024, "00040000"}, {70001, 70144, "71110100"}};
    // The size field holds the true size, low byte first, not the filled one: 70001 is 0x11171, so
    // 71 11 01 00, while the data is filled to 137 blocks of 512 bytes. An empty image has no data
    // block at all.
    for (const auto& [size, filledSize, sizeField] : cases) {
        put("other.name", noise(size));
        ASSERT_EQ(m_converter.generateBinFileFXQ(L"other.name", L"out"), 1);
        // The entry is always named "logo.bmp", whatever the image file is called.
        const std::string entry = filled(filled("ENTRlogo.bmp", 260) + fromHex("02000000") + fromHex(sizeField), 512);
        EXPECT_TRUE(contentOf("out") == header + entry + filled(noise(size), filledSize)) << size;
    }

    EXPECT_EQ(m_converter.generateBinFileFXQ(L"", L"out"), 0);
    EXPECT_EQ(m_converter.generateBinFileFXQ(L"missing", L"out"), 0);
    EXPECT_EQ(m_converter.generateBinFileFXQ(L"other.name", L""), 0);
    EXPECT_EQ(m_converter.generateBinFileFXQ(L"other.name", L"other.name"), 0);

    // A large image fails while its blocks are written, a small one in the buffer only when the file is closed.
    const std::string shortWrite = "error : FX:generateBinFile : write bytes less than BLOCK_SIZE ,write bytes = ";
    for (const auto& [size, printed] : {std::pair(70001, testing::StartsWith(shortWrite)),
                                        std::pair(1000, testing::StartsWith(shortWrite + "512\n"))}) {
        // Has to come before the limit, which would cut this file short too. The limit ends with
        // each round, so the next image can be written again.
        put("other.name", noise(size));
        const FileSizeLimit limit(1024);
        EXPECT_THAT(printedBy([&] { EXPECT_EQ(m_converter.generateBinFileFXQ(L"other.name", L"out"), 0); }), printed)
            << size;
    }
}

}  // namespace
