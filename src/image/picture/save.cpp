// Nothing is written through Qt: before its first file, it would load every picture plug-in with all their libraries.
#include <png.h>

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <new>
#include <vector>

#include "image/picture/codecs.h"
#include "platform/file.h"
#include "quarn/text/print.h"

namespace image {
namespace {

constexpr int kJpegQuality = 92;
constexpr int kFineJpegQuality = 98;
constexpr std::size_t kWriteBuffer = 64 * 1024;

/// False when libpng gives up. It then jumps back into this function, which therefore must own nothing.
bool writeRows(const Picture& picture, std::FILE* file, png_structp png, png_infop info) {
    // The first pass gets 0 and goes on. An error in any libpng call below comes back here with
    // the 1 that `giveUpQuietly` passes.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, picture.width(), picture.height(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 0);
    png_write_info(png, info);
    for (int y = 0; y < picture.height(); ++y) png_write_row(png, picture.row(y));
    png_write_end(png, info);
    return true;
}

/// Through Qt, libpng would try five filters on every row although nothing is compressed.
bool writePng(const Picture& picture, std::FILE* file) {
    // libpng requires that an error handler does not return, hence the jump. It is valid only
    // while `writeRows`, which set the target, is still running.
    const png_error_ptr giveUpQuietly = [](png_structp png, const char*) { png_longjmp(png, 1); };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, giveUpQuietly, nullptr);
    // This gives null for a null `png` too, so the test of `info` covers both failures.
    png_infop info = png_create_info_struct(png);
    const bool written = info && writeRows(picture, file, png, info);
    png_destroy_write_struct(&png, &info);
    return written;
}

bool writeBytes(const void* bytes, std::size_t size, std::FILE* file) {
    return std::fwrite(bytes, 1, size, file) == size;
}

static_assert(std::endian::native == std::endian::little, "the header is written as it lies in memory");

// Unpacked, `fileSize` would move from offset 2 to 4 and the header would grow to 56 bytes.
struct [[gnu::packed]] BmpHeader {
    char magic[2] = {'B', 'M'};
    std::uint32_t fileSize;
    std::uint32_t reserved = 0;
    std::uint32_t pixelOffset = 54;
    std::uint32_t infoSize = 40;
    std::int32_t width;
    // A positive height tells readers that the bottom row comes first, which is the order in which
    // `writeBmp` writes.
    std::int32_t height;
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t pixelBytes;
    std::int32_t pixelsPerMetre[2] = {3937, 3937};  // 100 to the inch
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
};
static_assert(sizeof(BmpHeader) == 54);

/// The rows go from the bottom up, with blue first, each filled up to a multiple of four bytes.
bool writeBmp(const Picture& picture, std::FILE* file) {
    const std::size_t rowBytes = picture.rowBytes();
    // A width of 5 gives 15 bytes, rounded up to 16. The bytes of padding stay zero, because each
    // copy below covers only `rowBytes`.
    std::vector<std::uint8_t> row((rowBytes + 3) / 4 * 4);
    // This fits in 32 bits: `canHold` allows 2^28 pixels, about 805 million bytes, and padding
    // adds at most 3 for each of 65,500 rows.
    const auto pixelBytes = static_cast<std::uint32_t>(row.size() * picture.height());
    const BmpHeader header{.fileSize = pixelBytes + std::uint32_t{sizeof(BmpHeader)},
                           .width = picture.width(),
                           .height = picture.height(),
                           .pixelBytes = pixelBytes};
    if (!writeBytes(&header, sizeof header, file)) return false;
    for (int y = picture.height() - 1; y >= 0; --y) {
        // Red and blue are swapped in a copy, since the picture is const and its pixels may be
        // shared.
        std::copy_n(picture.row(y), rowBytes, row.begin());
        for (std::size_t at = 0; at < rowBytes; at += Picture::kChannels) std::swap(row[at], row[at + 2]);
        if (!writeBytes(row.data(), row.size(), file)) return false;
    }
    return true;
}

bool writePpm(const Picture& picture, std::FILE* file) {
    const std::string header = quarn::format("P6\n%d %d\n255\n", picture.width(), picture.height());
    // One write takes in all the rows because a picture has no gaps between them.
    return writeBytes(header.data(), header.size(), file) &&
           writeBytes(picture.row(0), picture.rowBytes() * picture.height(), file);
}

bool write(const Picture& picture, std::FILE* file, Format format) {
    switch (format) {
        case Format::Jpeg: return writeJpeg(picture, file, kJpegQuality, /*halfColours=*/true);
        case Format::FineJpeg: return writeJpeg(picture, file, kFineJpegQuality, /*halfColours=*/false);
        case Format::Png: return writePng(picture, file);
        case Format::Bmp: return writeBmp(picture, file);
        case Format::Ppm: return writePpm(picture, file);
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}

}  // namespace

bool savePicture(const Picture& picture, const std::wstring& path, Format format) try {
    if (!picture) return false;
    // Declared before `file` so that it is destroyed after it: the stream uses this memory until
    // it is closed.
    std::vector<char> buffer(kWriteBuffer);
    platform::Stream file = platform::openStream(path, {.write = true, .replace = true});
    if (!file) return false;
    // This has to come before the first write to the stream.
    std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
    // Up to 64 KB may still lie in the buffer after `write` succeeds, so a full disk may show only
    // when `fclose` flushes it. `release` gives up ownership first, so that the stream is not
    // closed twice.
    return write(picture, file.get(), format) && std::fclose(file.release()) == 0;
} catch (const std::bad_alloc&) {
    return false;
}

}  // namespace image
