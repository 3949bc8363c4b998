// The picture layer: load, resize, save. It needs no display, starts nothing before its first use, and reports
// every failure, lack of memory too, as an empty picture or as false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace image {

struct Size {
    int width = 0;
    int height = 0;

    std::int64_t pixels() const { return std::int64_t{width} * height; }
    bool operator==(const Size&) const = default;
};

/// Opaque pixels of three bytes (red, green, blue), in rows from the top without gaps. Copies share the pixels, so
/// only the maker of a picture writes to it.
class Picture {
public:
    static constexpr int kChannels = 3;

    /// Whether both sides are 1 to 65,500 pixels long and there are at most 2^28 pixels. The system grants more
    /// memory than it has, so without a limit a few bytes of a header could get the host killed.
    static bool canHold(Size size);

    Picture() = default;
    /// The pixels are not set. Empty when the size cannot be held; throws `std::bad_alloc`.
    explicit Picture(Size size);

    explicit operator bool() const { return m_bytes != nullptr; }
    Size size() const { return m_size; }
    int width() const { return m_size.width; }
    int height() const { return m_size.height; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(m_size.width) * kChannels; }
    std::uint8_t* row(int y) { return m_bytes.get() + y * rowBytes(); }
    const std::uint8_t* row(int y) const { return m_bytes.get() + y * rowBytes(); }

private:
    Size m_size;
    std::shared_ptr<std::uint8_t[]> m_bytes;
};

/// The picture in a file as a viewer shows it on a black screen: upright, with transparency flattened; of several
/// frames the first. The content tells the format: PNG, JPEG, BMP, GIF, TIFF, WebP, ICO, PNM, TGA, PCX, PSD, MNG,
/// camera raw or JPEG 2000. Empty for any other, and for a file that is cut short or corrupt.
Picture loadPicture(const std::wstring& path);

/// `loadPicture` for a picture that will be resized to `target`: one that is much larger may come back reduced.
/// A job makes several logos from one source, so the last one stays decoded for as long as its bytes are the same.
Picture loadSource(const std::wstring& path, Size target);

/// Stretches or shrinks each side on its own, with a Lanczos filter. A picture of that size comes back as it is.
/// Empty for a size that no picture can have or that is over 2^26 pixels, twice those of an 8K screen.
Picture resized(const Picture& picture, Size size);

enum class Format {
    Jpeg,      ///< Baseline, three components, the colours at half the resolution each way (4:2:0).
    FineJpeg,  ///< Baseline with the colours at full resolution and next to no loss, for a picture that is read again.
    Png,       ///< Not compressed.
    Bmp,       ///< 24 bits, with the 40-byte header.
    Ppm,       ///< "P6", with one separator after each token of the header.
};

/// Replaces a file or a link of that name, and never writes where a link leads. False for an empty picture, for a
/// folder of that name, and unless the file was written whole.
bool savePicture(const Picture& picture, const std::wstring& path, Format format);

using LayerToken = std::uintptr_t;

/// Begins a period of use, which takes the place of any earlier one.
LayerToken startPictureLayer();
/// Releases what `loadSource` keeps, if `token` is that of the latest period. The layer stays usable.
void stopPictureLayer(LayerToken token);

}  // namespace image
