// Picture files. The libraries that decode them give libFuzzer no coverage, so the seeds decide how deep it gets there.
#include <zlib.h>

#include <new>

#include "fuzz/targets.h"
#include "image/picture/codecs.h"
#include "image/picture/fields.h"
#include "image/seriesplusandu.h"
#include "quarn/text/bytes.h"

namespace fuzz {
namespace {

using namespace image;

/// Anyone can compute the checksums of a PNG or MNG file, so they are put right.
std::string withRightChecksums(std::string file) {
    // Files of other kinds go through unchanged, as do those whose signature is already damaged
    // here.
    if (!file.starts_with("\x89PNG") && !file.starts_with("\x8AMNG")) return file;
    PngChunks chunks(file);
    while (const auto chunk = chunks.next()) {
        const std::string_view checked = chunk->checked;
        const std::uint32_t crc = crc32_z(0, reinterpret_cast<const Bytef*>(checked.data()), checked.size());
        // `checked` points into `file`, and the checksum belongs right behind it: if it begins at
        // 12 and has 17 bytes, at 29. Writing in place keeps the length, so the views of `chunks`
        // stay valid.
        quarn::storeBigEndian(crc, &file[checked.data() - file.data() + checked.size()]);
    }
    return file;
}

}  // namespace

void ppm(const std::string& input) {
    const std::filesystem::path source = asFile(input), target = source.parent_path() / "logo";
    CSeriesPlusAndU writer;
    // A refusal is a valid answer to any input; only a logo that was made is examined.
    if (!writer.GenerateBinFile(source.wstring(), target.wstring())) return;

    const std::string logo = support::contentOf(target);
    const auto field = [&](std::size_t at) { return quarn::loadLittleEndian<std::uint32_t>(&logo.at(at)); };
    constexpr std::size_t kPaletteAt = 20, kFirstCode = 32;
    // One factor is widened first, as the product of two 32-bit fields may not fit into 32 bits.
    const std::size_t pixels = std::size_t{field(8)} * field(12), colours = field(16);
    // Three bytes per colour come before one code per pixel: with 2 colours and 4 x 3 pixels the
    // codes begin at 26 and the file ends at 38.
    const std::size_t codesAt = kPaletteAt + 3 * colours;
    REQUIRE(field(4) == logo.size() && logo.size() == codesAt + pixels && colours <= MAX_LOGO_COLOR);
    for (std::size_t at = 0; at < pixels; ++at) {
        // Unsigned, as codes above 127 could otherwise turn negative and fail the range check.
        const unsigned char code = logo[codesAt + at];
        // Code 0 is let through only when the palette is full, and then its colour is not
        // compared.
        if (code == 0 && colours == MAX_LOGO_COLOR) continue;
        REQUIRE(code >= kFirstCode && code < kFirstCode + colours);
        // Code 33 is entry 1 of the palette, at byte 23. Its three bytes must equal those of the
        // same pixel in the input.
        REQUIRE(logo.substr(kPaletteAt + 3 * (code - kFirstCode), 3) ==
                input.substr(writer.header().nHeaderLen + 3 * at, 3));
    }
}

void jpeg(const std::string& input) try {
    const JpegHeader header = readJpegHeader(input);
    // The length of the input picks the reduction, 1, 2, 4 or 8, so that one input always takes
    // the same path.
    const int reduction = 1 << input.size() % 4;
    const Picture stored = decodeJpeg(input, reduction);
    if (!stored) return;
    // Rounds up: a side of 17 reduced by 4 becomes 5.
    const auto reduced = [&](int side) { return (side + reduction - 1) / reduction; };
    const Size size{reduced(header.size.width), reduced(header.size.height)};
    REQUIRE(upright(stored, header.orientation).size() == uprightSize(size, header.orientation));
} catch (const std::bad_alloc&) {
    // A decoder may throw this.
}

void jpeg2000(const std::string& input) try { decodeJpeg2000(input); } catch (const std::bad_alloc&) {
    // A decoder may throw this.
}

void picture(const std::string& input) {
    constexpr Size kTarget{5, 3};
    constexpr int kFewPixels = 1 << 16;
    const Picture source = loadSource(asFile(withRightChecksums(input)).wstring(), kTarget);
    // Sources of more than 65536 pixels are loaded but not resized, which keeps a single run
    // short.
    if (source && source.size().pixels() <= kFewPixels) REQUIRE(resized(source, kTarget).size() == kTarget);
}

}  // namespace fuzz
