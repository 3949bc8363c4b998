/*
 * Sets the limits on a picture's size and allocates its pixels; a size beyond them leaves the
 * picture empty, with sides of zero.
 */
#include "image/picture/picture.h"

namespace image {

bool Picture::canHold(Size size) {
    constexpr int kMaxSide = 65500;  // That of JPEG.
    constexpr std::int64_t kMaxPixels = 1 << 28;
    return size.width > 0 && size.width <= kMaxSide && size.height > 0 && size.height <= kMaxSide &&
           size.pixels() <= kMaxPixels;
}

Picture::Picture(Size size) {
    if (!canHold(size)) return;
    m_size = size;
    m_bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size.pixels() * kChannels);
}

}  // namespace image
