#include <zlib.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <new>

#include "image/picture/codecs.h"
#include "platform/file.h"
#include "quarn/text/bytes.h"

namespace image {
namespace {

constexpr int kJpegQuality = 92;
constexpr int kFineJpegQuality = 98;

void appendChunk(std::string& file, std::string_view type, std::string_view data) {
    quarn::appendBigEndian<std::uint32_t>(data.size(), file);
    const std::size_t start = file.size();
    file.append(type).append(data);
    const auto crc = crc32_z(0, reinterpret_cast<const Bytef*>(&file[start]), file.size() - start);
    quarn::appendBigEndian<std::uint32_t>(crc, file);
}

/// Qt tries five filters on every row even when it is told not to compress, and that takes longer than the resizing.
std::string encodePng(const Picture& picture) {
    std::string header;
    quarn::appendBigEndian<std::uint32_t>(picture.width(), header);
    quarn::appendBigEndian<std::uint32_t>(picture.height(), header);
    header += {/*bits*/ 8, /*RGB*/ 2, /*deflate*/ 0, /*row filters*/ 0, /*not interlaced*/ 0};

    std::string rows;
    rows.reserve((1 + picture.rowBytes()) * picture.height());
    for (int y = 0; y < picture.height(); ++y) {
        rows += '\0';  // No filter.
        rows.append(reinterpret_cast<const char*>(picture.row(y)), picture.rowBytes());
    }
    uLongf length = compressBound(rows.size());
    const auto stored = std::make_unique_for_overwrite<char[]>(length);
    if (compress2(reinterpret_cast<Bytef*>(stored.get()), &length, reinterpret_cast<const Bytef*>(rows.data()),
                  rows.size(), Z_NO_COMPRESSION) != Z_OK) {
        return {};
    }

    std::string file = "\x89PNG\r\n\x1A\n";
    file.reserve(length + 64);
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", {stored.get(), length});
    appendChunk(file, "IEND", {});
    return file;
}

/// An encoder that has failed gives no bytes.
bool store(std::string_view bytes, const std::wstring& path) {
    if (bytes.empty()) return false;
    platform::Descriptor file = platform::openFile(path, {.write = true, .truncate = true});
    return file && platform::writeAll(file.get(), bytes.data(), bytes.size()) && file.close();
}

/// Through memory, because Qt's writers do not report every write that fails.
bool saveWithQt(const Picture& picture, const std::wstring& path, const char* format) {
    const QImage image(picture.row(0), picture.width(), picture.height(), static_cast<int>(picture.rowBytes()),
                       QImage::Format_RGB888);
    QByteArray bytes;
    bytes.reserve(static_cast<int>(picture.rowBytes() + 3) * picture.height() + 64);
    QBuffer buffer(&bytes);
    return QImageWriter(&buffer, format).write(image) &&
           store({bytes.constData(), static_cast<std::size_t>(bytes.size())}, path);
}

}  // namespace

bool savePicture(const Picture& picture, const std::wstring& path, Format format) try {
    if (!picture) return false;
    switch (format) {
        case Format::Jpeg: return store(encodeJpeg(picture, kJpegQuality), path);
        case Format::FineJpeg: return store(encodeJpeg(picture, kFineJpegQuality), path);
        case Format::Png: return store(encodePng(picture), path);
        case Format::Bmp: return saveWithQt(picture, path, "bmp");
        case Format::Ppm: return saveWithQt(picture, path, "ppm");
    }
    return false;
} catch (const std::bad_alloc&) {
    return false;
}

}  // namespace image
