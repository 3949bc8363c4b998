#pragma once

namespace image {

/// The forms in which panels take their boot logo. The interfaces pass one as an `int`.
enum PicType {
    kJpeg = 1,
    kBitmap = 2,
    kResourceImage = 3,  ///< A BMP file behind a header and an index.
    kPalette = 4,        ///< See seriesplusandu.h.
    kJpegAsBin = 5,      ///< The same picture as `kJpeg`, under the file name of the other forms.
};

}  // namespace image
