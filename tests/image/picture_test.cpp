/*
 * Loads pictures of many formats, writes them as PNG, and has Pillow compare them with what it
 * makes of the same input. Most tests exchange files with the scripts: one script fills the folder
 * "in", `loadAll` carries each file over to "out" under the same name, and a second script reads
 * that. Others compare two loaded pictures directly with `same`. Damaged files, oversized ones and
 * formats outside the list must give an empty `Picture`.
 */
#include "image/picture/picture.h"

#include <sys/stat.h>

#include <algorithm>

#include "image/fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace image;
using namespace support;

class PictureLayer : public PictureTest {
protected:
    /// Loads every file of the folder "in", and saves it under the same name in the folder "out".
    static void loadAll() {
        fs::create_directory("out");
        for (const fs::path& file : fs::directory_iterator("in")) {
            // The format is passed explicitly, as the name gives none.
            EXPECT_TRUE(savePicture(loadPicture(file.wstring()), ("out" / file.filename()).wstring(), Format::Png))
                << file;
        }
    }

    /// The names have no extension to go by.
    static void putSamples() {
        python("os.mkdir('in')\nfor name, file, *_ in samples(): Path('in', name).write_bytes(file)");
    }

    // Uses the same file each time. Pictures loaded earlier are compared after it was overwritten,
    // so they have to own their pixels.
    static Picture pictureIn(std::string_view bytes) {
        put("picture", bytes);
        return loadPicture(L"picture");
    }

    static bool same(const Picture& first, const Picture& second) {
        // The sizes are compared first, because `std::equal` takes the length from the first
        // picture only and could run past the end of a smaller second one. `row(height())` is the
        // end of the last row, which requires that rows follow each other without a gap.
        return first.size() == second.size() && std::equal(first.row(0), first.row(first.height()), second.row(0));
    }
};

TEST_F(PictureLayer, ShowsEveryFormatAsAViewerDoesOnBlack) {
    putSamples();
    loadAll();
    // Prints each mismatch instead of stopping at the first, so a failure shows all the formats
    // concerned.
    EXPECT_EQ(python(R"(
for name, _, shown, least in samples():
    loaded = Image.open('out/' + name)
    if loaded.size != shown.size or psnr(loaded, shown) < least:
        print(name, loaded.size, psnr(loaded.resize(shown.size), shown))
)"),
              "");
}

TEST_F(PictureLayer, AFileThatIsCutShortFailsOrHasLostNoPixel) {
    putSamples();
    for (const fs::path& file : fs::directory_iterator("in")) {
        const std::string bytes = contentOf(file);
        const Picture whole = pictureIn(bytes);
        ASSERT_TRUE(whole) << file;
        std::vector<std::size_t> wronglyAccepted;
        errorsPrintedBy([&] {
            // The steps are small near both ends of the file and grow towards its middle: in a
            // long file 1, 2, 3, 4, 6, 8, 11 bytes are lost, and so on. The last round leaves an
            // empty file.
            for (std::size_t lost = 1; lost <= bytes.size(); lost += 1 + std::min(lost, bytes.size() - lost) / 4) {
                const Picture cut = pictureIn(bytes.substr(0, bytes.size() - lost));
                // A cut file may still load if only something behind the pixels is gone, but then
                // all its pixels have to be the same.
                if (cut && !same(cut, whole)) wronglyAccepted.push_back(lost);
            }
        });
        EXPECT_THAT(wronglyAccepted, testing::IsEmpty()) << file << " of " << bytes.size() << " bytes";
    }
}

TEST_F(PictureLayer, TurnsPicturesUpright) {
    // The orientations 1 to 8 are defined; 0 and 9 are tried as well and must do no harm. The odd
    // and even ones differ in the byte order of their Exif data. 0x112 is the orientation tag of
    // TIFF.
    python(R"(
os.mkdir('in')
for turn in range(10):
    for form in 'JPEG', 'PNG', 'WEBP':
        card().save(f'in/{form}{turn}', form, exif=exif(turn, '<>'[turn % 2]), quality=100, subsampling=0, lossless=True)
for turn in range(1, 9):
    card().save(f'in/TIFF{turn}', 'TIFF', tiffinfo={0x112: turn})
)");
    loadAll();
    // The last character of a name is its orientation, which is given to a fresh card for Pillow
    // to turn.
    python(R"(
for name in os.listdir('in'):
    stored = card()
    stored.info['exif'] = exif(int(name[-1]))
    assert psnr(Image.open('out/' + name), ImageOps.exif_transpose(stored)) > 45, name
)");
}

TEST_F(PictureLayer, TellsADamagedJpegFromAnUntidyOne) {
    python("photograph((200, 150)).save('photo', 'JPEG')");
    const std::string good = contentOf("photo");
    const Picture whole = pictureIn(good);
    // `end` lies before the two bytes of the end marker, and `tables` at the first quantization
    // table, between two segments.
    const std::size_t middle = good.size() / 2, end = good.size() - 2, tables = good.find("\xFF\xDB");

    // Extra bytes behind the picture, between segments or before the end marker cost no pixel, so
    // these three files must load in full.
    EXPECT_TRUE(same(pictureIn(good + "a trailer"), whole));
    EXPECT_TRUE(same(pictureIn(std::string(good).insert(tables, "bytes between two segments")), whole));
    EXPECT_TRUE(same(pictureIn(std::string(good).insert(end, 100, '\0')), whole));

    // The file ends with a proper end marker although half of the data is missing, so the marker
    // alone proves nothing.
    EXPECT_FALSE(pictureIn(good.substr(0, middle) + "\xFF\xD9"));
    EXPECT_FALSE(pictureIn(std::string(good).erase(middle, 500)));
    // Repeats the 500 bytes before the middle: nothing is lost, but the data no longer fits the
    // picture.
    EXPECT_FALSE(pictureIn(std::string(good).insert(middle, good, middle - 500, 500)));
}

TEST_F(PictureLayer, RefusesWhatIsNoPictureOfTheList) {
    // The "huge" files keep the little data of `card()` and only announce more: in the BMP, bytes
    // 18 to 25 become 30000 x 30000, so a small file claims 900 million pixels. They have to be
    // refused by what their headers say. The EPS and SGI files are named ".png", which must not
    // help them.
    python(R"(
os.mkdir('in')
for form in 'EPS', 'SGI': card().save('in/' + form + '.png', form)
card().convert('1').save('in/XBM', 'XBM')
Path('in/text').write_text('Please make a logo of this.')
Path('in/huge-gif').write_bytes(b'GIF89a\xff\x7f\xff\x7f' + encoded(card(), 'GIF')[10:])
bmp, jpeg = encoded(card(), 'BMP'), encoded(card(), 'JPEG')
Path('in/huge-bmp').write_bytes(bmp[:18] + struct.pack('<ii', 30000, 30000) + bmp[26:])
tga = encoded(card(), 'TGA', compression='tga_rle')
Path('in/huge-tga').write_bytes(tga[:12] + struct.pack('<HH', 30000, 30000) + tga[16:])
ico = encoded(card(), 'ICO', sizes=[(16, 16), (37, 26)])
Path('in/icon-of-a-gigabyte').write_bytes(ico[:14] + struct.pack('<I', 1 << 30) + ico[18:])
Path('in/icon-with-a-huge-png').write_bytes(ico[:54] + struct.pack('>II', 30000, 30000) + ico[62:])
Path('in/huge-mng').write_bytes(mng(card(), frame=(93, 1 << 30)))
Path('in/filled-mng').write_bytes(mng(card(), before=[b'BASI' + struct.pack('>IIBB3x', 1 << 30, 93, 8, 6), b'IEND']))
Path('in/magnified-mng').write_bytes(mng(card(), before=[b'MAGN' + struct.pack('>4xBHH', 1, 60000, 60000)]))
Path('in/corrupt-mng').write_bytes(mng(card())[:700] + bytes(9) + mng(card())[709:])
Path('in/huge-jpeg').write_bytes(jpeg.replace(struct.pack('>BHH', 8, 26, 37), struct.pack('>BHH', 8, 65000, 65000)))
j2k = encoded(card(), 'JPEG2000', no_jp2=True)
Path('in/jpeg2000-wider-than-its-tiles').write_bytes(j2k[:8] + struct.pack('>I', 99) + j2k[12:])
planes = struct.pack('>H', 38 + 3 * 99) + j2k[6:40] + struct.pack('>H', 99) + j2k[42:45] * 99
blank_tile = bytes.fromhex('ff90 000a 0000 00000000 0001 ff93') + bytes(999) + j2k[-2:]
Path('in/jpeg2000-of-99-planes').write_bytes(j2k[:4] + planes + j2k[51:j2k.index(b'\xff\x90')] + blank_tile)
tiny_precincts = bytes.fromhex('ff52 000d 01 00000100 00 04040001 00  ff5c 0004 4040')
larger = j2k[:8] + struct.pack('>II8x', 99, 99) * 2 + j2k[40:51]
Path('in/jpeg2000-of-tiny-precincts').write_bytes(larger + tiny_precincts + blank_tile)
)");
    // Nobody writes to this pipe, so a loader that simply opened it for reading would wait
    // forever. The folder "in" has to exist already, which the script sees to.
    ASSERT_EQ(mkfifo("in/pipe", 0600), 0);
    for (const fs::path& file : fs::directory_iterator("in")) EXPECT_FALSE(loadPicture(file.wstring())) << file;
}

TEST_F(PictureLayer, ResizesAsLanczosDoes) {
    python("photograph((301, 200)).save('photo.png')");
    const Picture photo = loadPicture(L"photo.png");
    fs::create_directory("out");
    // The sizes shrink and enlarge, also one way in one direction and the other way in the other,
    // and two of them leave one side as it is.
    for (const Size size : {Size{1, 1}, {300, 199}, {37, 200}, {301, 23}, {1000, 77}, {2, 900}}) {
        // The name carries the size, such as "37x200", from which the script below learns what to
        // expect.
        const std::wstring name = L"out/" + std::to_wstring(size.width) + L"x" + std::to_wstring(size.height);
        ASSERT_TRUE(savePicture(resized(photo, size), name, Format::Png));
    }
    python(R"(
for name in os.listdir('out'):
    expected = Image.open('photo.png').resize([int(side) for side in name.split('x')], Image.LANCZOS)
    assert psnr(Image.open('out/' + name), expected) > 48, name
)");
}

TEST_F(PictureLayer, ReducesALargeJpegButNotBelowTheTargetWhenUpright) {
    python("card().resize((1600, 400)).save('turned', 'JPEG', exif=exif(6))");
    // Stored as 1600 x 400, the picture is 400 x 1600 when upright. A quarter of that is twice the
    // target; an eighth would leave just 50 x 200 and nothing to spare for the resize.
    EXPECT_EQ(loadSource(L"turned", {50, 200}).size(), (Size{100, 400}));
    // The width of 400 is only twice the 200 asked for, so nothing is reduced, however much the
    // height exceeds its 50.
    EXPECT_EQ(loadSource(L"turned", {200, 50}).size(), (Size{400, 1600}));
}

TEST_F(PictureLayer, SeesASourceChangeThatKeepsItsSizeAndTime) {
    put("source", noisyPixmap(1));
    const auto written = fs::last_write_time("source");
    const Picture before = loadSource(L"source", {16, 16});
    // Another seed changes the pixels but not the 781 bytes of length, and the next line restores
    // the time. A cache that went by name, size and time would return the old picture.
    put("source", noisyPixmap(2));
    fs::last_write_time("source", written);
    EXPECT_FALSE(same(loadSource(L"source", {16, 16}), before));
}

}  // namespace
