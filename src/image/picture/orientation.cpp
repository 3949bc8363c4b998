/*
 * Finds which way up a picture was stored and turns its pixels to match. `chunkOrientation` takes
 * the Exif block out of a PNG or WebP file, and `exifOrientation` reduces it to a number from 1 to
 * 8. `uprightSize` and `upright` use that number, less one, as an index into `kTurns` without a
 * check, so callers must keep to that range.
 */
#include <cstring>

#include "image/picture/codecs.h"
#include "image/picture/fields.h"

namespace image {
namespace {

using namespace std::string_view_literals;

/// How to find the stored pixel for a place in the upright picture: swap x and y, then count from the far side.
struct Turn {
    bool swap, fromRight, fromBottom;
};
// Orientation 6 takes the sixth entry: 4 by 3 stored pixels become 3 by 4, and the new top left
// pixel comes from column 0, row 2.
constexpr Turn kTurns[] = {{false, false, false}, {false, true, false}, {false, true, true}, {false, false, true},
                           {true, false, false},  {true, false, true},  {true, true, true},  {true, true, false}};

std::string_view exifOfPng(std::string_view file) {
    PngChunks chunks(file);
    while (const auto chunk = chunks.next()) {
        if (chunk->type == "eXIf") return chunk->data;
    }
    return {};
}

std::string_view exifOfWebP(std::string_view file) {
    for (std::size_t at = 12; at + 8 <= file.size();) {
        const std::size_t length = numberAt<std::uint32_t>(file, at + 4, ByteOrder::Little);
        if (file.substr(at, 4) == "EXIF") return file.substr(at + 8, length);
        // The length leaves out the byte that pads odd data: 5 bytes move `at` on by 8 + 5 + 1 =
        // 14.
        at += 8 + length + length % 2;
    }
    return {};
}

}  // namespace

int exifOrientation(std::string_view exif) {
    constexpr std::string_view kPreamble = "Exif\0\0"sv;
    if (exif.starts_with(kPreamble)) exif.remove_prefix(kPreamble.size());
    const int value = tiffField(exif, TiffTag::Orientation).value_or(1);
    return value >= 1 && value <= std::ssize(kTurns) ? value : 1;
}

int chunkOrientation(std::string_view file) {
    if (file.starts_with("\x89PNG")) return exifOrientation(exifOfPng(file));
    if (file.starts_with("RIFF")) return exifOrientation(exifOfWebP(file));
    return 1;
}

Size uprightSize(Size stored, int orientation) {
    return kTurns[orientation - 1].swap ? Size{stored.height, stored.width} : stored;
}

Picture upright(const Picture& stored, int orientation) {
    if (orientation == 1) return stored;
    const Turn turn = kTurns[orientation - 1];
    Picture result(uprightSize(stored.size(), orientation));
    for (int y = 0; y < result.height(); ++y) {
        std::uint8_t* out = result.row(y);
        for (int x = 0; x < result.width(); ++x, out += Picture::kChannels) {
            // The swap comes first, since the far sides are those of the stored picture.
            int column = turn.swap ? y : x;
            int row = turn.swap ? x : y;
            if (turn.fromRight) column = stored.width() - 1 - column;
            if (turn.fromBottom) row = stored.height() - 1 - row;
            std::memcpy(out, stored.row(row) + column * Picture::kChannels, Picture::kChannels);
        }
    }
    return result;
}

}  // namespace image
