#include <png.h>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <csetjmp>
#include <new>
#include <vector>

#include "image/picture/codecs.h"
#include "platform/file.h"

namespace image {
namespace {

constexpr int kJpegQuality = 92;
constexpr int kFineJpegQuality = 98;
constexpr std::size_t kWriteBuffer = 64 * 1024;

/// False when libpng gives up. It then jumps back into this function, which therefore must own nothing.
bool writeRows(const Picture& picture, std::FILE* file, png_structp png, png_infop info) {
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
    const png_error_ptr giveUpQuietly = [](png_structp png, const char*) { png_longjmp(png, 1); };
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, giveUpQuietly, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool written = info && writeRows(picture, file, png, info);
    png_destroy_write_struct(&png, &info);
    return written;
}

bool writeWithQt(const Picture& picture, std::FILE* file, const char* format) {
    const QImage image(picture.row(0), picture.width(), picture.height(), static_cast<int>(picture.rowBytes()),
                       QImage::Format_RGB888);
    QFile device;
    return device.open(file, QIODevice::WriteOnly) && QImageWriter(&device, format).write(image) && device.flush();
}

bool write(const Picture& picture, std::FILE* file, Format format) {
    switch (format) {
        case Format::Jpeg: return writeJpeg(picture, file, kJpegQuality);
        case Format::FineJpeg: return writeJpeg(picture, file, kFineJpegQuality);
        case Format::Png: return writePng(picture, file);
        case Format::Bmp: return writeWithQt(picture, file, "bmp");
        case Format::Ppm: return writeWithQt(picture, file, "ppm");
    }
    return false;
}

}  // namespace

bool savePicture(const Picture& picture, const std::wstring& path, Format format) try {
    if (!picture) return false;
    std::vector<char> buffer(kWriteBuffer);
    platform::Stream file = platform::openStream(path, {.write = true, .truncate = true});
    if (!file) return false;
    std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
    // Qt's writers do not report every write that fails, but the stream remembers.
    return write(picture, file.get(), format) && !std::ferror(file.get()) && std::fclose(file.release()) == 0;
} catch (const std::bad_alloc&) {
    return false;
}

}  // namespace image
