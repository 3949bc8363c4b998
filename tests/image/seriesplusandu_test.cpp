/*
 * Feeds small pixmaps to CSeriesPlusAndU and compares the binary file, the printed trace and the
 * result with values worked out by hand or by a plain search. Most tests go through generate,
 * which writes in.ppm and uses a new object for the call. The last ones call ReadHeader by itself,
 * which keeps the header in the object, and ReadData_Binary relies on that header afterwards.
 */
#include "image/seriesplusandu.h"

#include <algorithm>
#include <filesystem>

#include "support/support.h"

namespace {

using namespace std::string_literals;
using namespace support;

class PaletteWriter : public InTempFolder {
protected:
    bool generate(const std::string& pixmap, const std::wstring& output = L"out.bin") {
        put("in.ppm", pixmap);
        bool result = false;
        m_printed = printedBy([&] { result = CSeriesPlusAndU().GenerateBinFile(L"in.ppm", output); });
        return result;
    }

    std::string m_printed;
};

TEST_F(PaletteWriter, WritesKnownFiles) {
    // In the first row, 0x1c is the file size: 28 = 20 bytes of header + 2 colours of 3 bytes + 2
    // pixel codes. Width 2, height 1 and colour count 2 follow, then the colours, then the codes
    // 0x20 and 0x21, which are palette indices plus 32. The first number printed is the length of
    // the pixmap's header, here 3 + 4 + 4 = 11. The suffix s keeps the zero bytes in the literals.
    const struct {
        std::string pixmap, file, printed;
    } cases[] = {
        {"P6\n2 1\n255\n\xFF\0\0\0\0\xFF"s, "207514131c000000020000000100000002000000ff00000000ff2021",
         "11\nnRow = 1\nnColumn = 2\n"},
        // Pixels that look like white space, and bytes after the last one.
        {"P6 1 2 255 \n\n\n\n\n\nmore", "20751413190000000100000002000000010000000a0a0a2020",
         "11\nnRow = 2\nnColumn = 1\n"},
        // Longer white space between the tokens; after the last, one byte of it, however many follow.
        {"P6\r\n2 1\r\n255\r\xFF\0\0\0\0\xFF"s, "207514131c000000020000000100000002000000ff00000000ff2021",
         "13\nnRow = 1\nnColumn = 2\n"},
        {"P6  2\t\t1\n255\n\n\0\0\0\0\xFF"s, "207514131c0000000200000001000000020000000a00000000ff2021",
         "13\nnRow = 1\nnColumn = 2\n"},
        {"P6\n0 2000000000\n255\n", "2075141314000000000000000094357700000000", "20\nnRow = 2000000000\nnColumn = 0\n"},
        // The white space that ends the header is the last byte that is read of it.
        {"P6\n1 1\n" + std::string(4085, ' ') + "255\nabc", "207514131800000001000000010000000100000061626320",
         "4096\nnRow = 1\nnColumn = 1\n"},
    };
    for (const auto& [pixmap, file, printed] : cases) {
        ASSERT_TRUE(generate(pixmap)) << pixmap;
        EXPECT_EQ(toHex(contentOf("out.bin")), file);
        EXPECT_EQ(m_printed, printed);
    }
}

TEST_F(PaletteWriter, AgreesWithALinearSearchWhenThePaletteOverflows) {
    constexpr int kWidth = 50, kHeight = 400;
    const std::string colours = noise(3 * 228), picks = noise(kWidth * kHeight, 2);
    std::string pixels, palette, codes, warnings;
    std::vector<std::string> found;
    for (int y = 0; y < kHeight; ++y) {
        bool overflowed = false;
        // 228 possible colours are four more than the palette holds, so the picks can overflow it.
        for (const unsigned char pick : picks.substr(y * kWidth, kWidth)) {
            const std::string colour = colours.substr(3 * (pick % 228), 3);
            // For a colour not yet found, the index is the size of the palette, which is also its
            // place once it is appended. With 224 colours found it stays 224, and 224 + 32 = 256
            // wraps to the code 0.
            const std::size_t index = std::ranges::find(found, colour) - found.begin();
            if (index == found.size() && index < 224) {
                found.push_back(colour);
                palette += colour;
            }
            overflowed |= index == 224;
            pixels += colour;
            codes += static_cast<char>(index + 32);
        }
        // A row gives one warning, however many of its pixels found no place.
        if (overflowed) warnings += "warning(KM_u::WriteData_Bin) : Image has more than MAX_LOGO_COLOR colors\n";
    }
    ASSERT_FALSE(warnings.empty());

    ASSERT_TRUE(generate("P6\n50 400\n255\n" + pixels));
    // The size 0x50d4 is 20692 = 20 + 224 * 3 + 50 * 400. Comparing inside EXPECT_TRUE keeps the
    // bytes out of a failure message.
    EXPECT_TRUE(contentOf("out.bin") == fromHex("20751413d45000003200000090010000e0000000") + palette + codes);
    EXPECT_EQ(m_printed, "14\nnRow = 400\nnColumn = 50\n" + warnings);
}

TEST_F(PaletteWriter, RefusesWhatIsNoWholePixmapAndWritesNothing) {
    for (const std::string& pixmap : std::initializer_list<std::string>{
             "", "P7\n1 1\n255\nabc", "P5\n1 1\n255\nabc", "P3\r\n1 1\r\n255\r\n1 2 3", "P6\n-1 1\n255\nabc",
             "P6\n-1 -1\n255\nabc", "P6\nx 1\n255\nabc", "P6\n1 1x\n255\nabc", "P6\n# note\n1 1\n255\nabc",
             "P6\n1 1\n# note\n255\nabc", "P6\n1 1\n0\nabc", "P6\n1 1\n255\nab", "P6\n0 1", "P6\n60000 60000\n255\nabc",
             "P6\n99999999999 99999999999\n255\nabc", "P6\n1 1\n256\nabcdef",
             // The bytes read of the header end within the maximum, "25" of it, or just after it.
             "P6\n1 1\n" + std::string(4087, ' ') + "255\nabc", "P6\n1 1\n" + std::string(4086, ' ') + "255\nabc"}) {
        // Size -1 by -1 shows why the signs count: the product is 1 pixel, which the three bytes
        // would fill. For 60000 by 60000 the pixels would need 10.8 billion bytes, more than 32
        // bits can tell.
        EXPECT_FALSE(generate(pixmap)) << pixmap;
        EXPECT_FALSE(std::filesystem::exists("out.bin")) << pixmap;
    }
    EXPECT_FALSE(CSeriesPlusAndU().GenerateBinFile(L"missing.ppm", L"out.bin"));
}

TEST_F(PaletteWriter, FailsWhenTheOutputIsNotWritten) {
    std::filesystem::create_directory("folder");
    for (const wchar_t* output : {L"", L"missing/out.bin", L"folder"}) {
        EXPECT_FALSE(generate("P6\n1 1\n255\nabc", output)) << output;
    }
    const FileSizeLimit limit(10);
    // This uses the in.ppm left by the loop, as writing its 14 bytes would break the limit too.
    // The output would take 20 + 3 + 1 = 24 bytes.
    EXPECT_FALSE(CSeriesPlusAndU().GenerateBinFile(L"in.ppm", L"out.bin"));
}

TEST_F(PaletteWriter, ReckonsTheHeaderLengthByKind) {
    for (const auto& [text, binary] : {std::pair("P3\r\n640 48\r\n255\r\n"s, 0), std::pair("P4\n640 48\n255\n"s, 1)}) {
        put("in.ppm", text + "1");
        CSeriesPlusAndU writer;
        ASSERT_TRUE(writer.ReadHeader(L"in.ppm"));
        // For P3 the length counts both bytes of the last line end, 17 in all.
        EXPECT_THAT(writer.header(), testing::FieldsAre(640, 48, 255, std::ssize(text), binary, text.substr(0, 2)));
    }
}

TEST_F(PaletteWriter, RefusesAHeaderWhoseLastTokenMayRunOnPastTheBytesRead) {
    for (const std::string kind : {"P3", "P6"}) {
        // With 4086 blanks the header's 255 ends at byte 7 + 4086 + 3 = 4096, the last one read,
        // so it could be the start of a longer number. With 4087, just "25" is read.
        for (const int blanks : {4086, 4087}) {
            put("in.ppm", kind + "\n1 1\n" + std::string(blanks, ' ') + "255\nabc");
            EXPECT_FALSE(CSeriesPlusAndU().ReadHeader(L"in.ppm")) << kind << " " << blanks;
        }
    }
}

TEST_F(PaletteWriter, ComplainsWhenAGreyMapIsGoneBeforeItsPixelsAreRead) {
    put("in.pgm", "P5\n1 1\n255\na");
    CSeriesPlusAndU writer;
    ASSERT_TRUE(writer.ReadHeader(L"in.pgm"));
    // The pixels are asked of another name than the header, which stands for a file that vanished
    // in between.
    EXPECT_EQ(printedBy([&] { EXPECT_FALSE(writer.ReadData_Binary(L"gone.pgm")); }),
              "11\nerror(KM_u::PalinPgm) : fp is null !\n");
}

}  // namespace
