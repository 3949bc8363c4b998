// The inside of the picture layer. A decoder takes the bytes of a file and gives an empty picture unless they are
// whole and of its format. Everything here may throw `std::bad_alloc`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "image/picture/picture.h"

namespace image {

/// One channel of a pixel on black.
constexpr std::uint8_t onBlack(unsigned value, unsigned alpha) { return (value * alpha + 127) / 255; }

/// What a JPEG file says before its pixels.
struct JpegHeader {
    Size size;
    int orientation = 1;
};

bool isJpeg(std::string_view file);
JpegHeader readJpegHeader(std::string_view file);
/// The picture as it is stored, with both sides divided by `reduction`: 1, 2, 4 or 8.
Picture decodeJpeg(std::string_view file, int reduction);
/// Baseline. With `halfColours`, the colours have half the resolution each way (4:2:0); else the full one (4:4:4).
bool writeJpeg(const Picture& picture, std::FILE* file, int quality, bool halfColours);
/// The picture in JPEG's own terms: brightness, then the two colour differences with 128 for none, in the layout
/// of a picture. The colours are alike over each block of 2 x 2 pixels, and chosen to show the picture best when
/// they are stored at half the resolution.
Picture halfColour(const Picture& picture);

bool isJpeg2000(std::string_view file);
Picture decodeJpeg2000(std::string_view file);

/// Every other format. The picture is upright.
Picture decodeWithQt(std::string_view file);

// An orientation is EXIF's number for the way a picture is stored: 1 upright, 2 to 4 mirrored or upside down,
// 5 to 8 with rows and columns swapped.

/// The orientation in a block of EXIF data; 1 when it names none.
int exifOrientation(std::string_view exif);
/// The same for the EXIF chunk of a PNG or WebP file; 1 for any other file.
int chunkOrientation(std::string_view file);
Size uprightSize(Size stored, int orientation);
Picture upright(const Picture& stored, int orientation);

}  // namespace image
