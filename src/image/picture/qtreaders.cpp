#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <span>

#include "image/picture/codecs.h"
#include "image/picture/fields.h"
#include "quarn/digest/checksum.h"

namespace image {
namespace {

using namespace std::string_view_literals;

/// How a reader shows that its file is cut short. Many report success, with the rest of the picture left blank.
enum class Cut {
    Fails,      ///< It notices by itself.
    ShortRead,  ///< It asks for just the bytes that it needs, and gets fewer.
    EmptyRead,  ///< It reads ahead, and asks again when there is nothing left.
};

/// Two numbers of 32 bits, as PNG, MNG and PSD have them. One that is too large becomes negative.
Size sidesAt(std::string_view bytes, std::size_t offset) {
    return {static_cast<int>(numberAt<std::uint32_t>(bytes, offset, ByteOrder::Big)),
            static_cast<int>(numberAt<std::uint32_t>(bytes, offset + 4, ByteOrder::Big))};
}

/// Whether run lengths could pack a picture of that size into the file.
bool couldFill(std::string_view file, Size size) {
    constexpr int kMaxPixelsPerByte = 256;
    return Picture::canHold(size) && size.pixels() <= kMaxPixelsPerByte * std::ssize(file);
}

bool isSoundPsd(std::string_view file) { return couldFill(file, sidesAt(file, 14)); }

bool isSoundTga(std::string_view file) {
    const auto field = [&](std::size_t at) { return numberAt<std::uint16_t>(file, at, ByteOrder::Little); };
    return couldFill(file, {field(12), field(14)});
}

bool isSoundPcx(std::string_view file) {
    const auto field = [&](std::size_t at) { return numberAt<std::uint16_t>(file, at, ByteOrder::Little); };
    return couldFill(file, {field(8) - field(4) + 1, field(10) - field(6) + 1});
}

/// A PNG file inside an icon has a size of its own, and room is made for whatever length its entry claims.
bool isSoundIco(std::string_view file) {
    constexpr std::size_t kCountAt = 4, kEntriesAt = 6, kEntrySize = 16, kLengthAt = 8, kStartAt = 12, kPngSidesAt = 16;
    for (std::size_t index = 0; index < numberAt<std::uint16_t>(file, kCountAt, ByteOrder::Little); ++index) {
        const auto field = [&](std::size_t at) -> std::size_t {
            return numberAt<std::uint32_t>(file, kEntriesAt + index * kEntrySize + at, ByteOrder::Little);
        };
        const std::string_view rest = file.substr(std::min(field(kStartAt), file.size()));
        if (!rest.starts_with("\x89PNG")) continue;
        if (field(kLengthAt) > rest.size() || !Picture::canHold(sidesAt(rest, kPngSidesAt))) return false;
    }
    return true;
}

/// libmng does not heed checksums, and crashes on a size that it cannot allocate: that of a picture in the file, or of
/// one that it is told to fill (BASI) or to magnify (MAGN).
bool isSoundMng(std::string_view file) {
    PngChunks chunks(file);
    while (const auto chunk = chunks.next()) {
        if (quarn::crc32Sum(chunk->checked.data(), quarn::lengthOf(chunk->checked)) != chunk->crc) return false;
        const bool hasSize = (chunk->type.ends_with("HDR") && chunk->type != "DHDR") || chunk->type == "BASI";
        if ((hasSize && !Picture::canHold(sidesAt(chunk->data, 0))) || chunk->type == "MAGN") return false;
        if (chunk->type == "MEND") return true;
    }
    return false;
}

/// The first frame needs nothing repeated, and libmng never leaves a loop that shows no frame.
std::string withoutLoops(std::string_view mng) {
    std::string once(mng.substr(0, PngChunks::kSignatureSize));
    PngChunks chunks(mng);
    while (const auto chunk = chunks.next()) {
        if (chunk->type != "LOOP" && chunk->type != "ENDL" && chunk->type != "TERM") once += chunk->whole;
    }
    return once;
}

/// The raw reader takes a grey TIFF file that names its maker, as a scanner's does, for the counts of a sensor.
bool isNoGreyTiff(std::string_view file) {
    constexpr int kLastGrey = 1;
    const std::optional<int> photometric = tiffField(file, TiffTag::Photometric);
    return !photometric || *photometric > kLastGrey || tiffField(file, TiffTag::SubDirectories);
}

/// The reader calls a grey picture opaque although it has read the opacity into the pixels. It has multiplied by it
/// only where that lies in a plane of its own.
void heedGreyOpacity(QImage& image, std::string_view file) {
    constexpr int kStraightAlpha = 2, kSeparatePlanes = 2;
    if (image.format() == QImage::Format_RGB32 && tiffField(file, TiffTag::ExtraSamples) == kStraightAlpha &&
        tiffField(file, TiffTag::PlanarConfiguration) != kSeparatePlanes) {
        image.reinterpretAsFormat(QImage::Format_ARGB32);
    }
}

/// Most programs blend the merged picture of a PSD file with white, which would show as a pale fringe. The file does
/// not say so, but then no channel of any pixel is darker than the white that shines through.
void removeWhiteMatte(QImage& image, std::string_view /*file*/) {
    constexpr int kRounding = 1;
    if (!image.hasAlphaChannel()) return;
    image.convertTo(QImage::Format_ARGB32);
    const std::span pixels(reinterpret_cast<QRgb*>(image.bits()), image.sizeInBytes() / sizeof(QRgb));
    const auto isBlended = [](QRgb pixel) {
        return std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) + kRounding >= 255 - qAlpha(pixel);
    };
    if (!std::ranges::all_of(pixels, isBlended)) return;
    for (QRgb& pixel : pixels) {
        const auto withoutWhite = [white = 255 - qAlpha(pixel)](int value) { return std::max(value - white, 0); };
        pixel = qRgb(withoutWhite(qRed(pixel)), withoutWhite(qGreen(pixel)), withoutWhite(qBlue(pixel)));
    }
}

struct Reader {
    std::string_view signature;
    const char* format;
    Cut cut;
    /// For a reader that believes whatever the header says, or that claims files of another format.
    bool (*mayRead)(std::string_view file) = nullptr;
    /// For a reader that gets transparency wrong.
    void (*amend)(QImage& image, std::string_view file) = nullptr;
};

/// The first that has the file's signature and accepts its header reads it. Left to itself, Qt would offer the file
/// to every installed plug-in, and the one for EPS starts another program.
constexpr Reader kReaders[] = {
    {"\x89PNG", "png", Cut::Fails},
    {"BM", "bmp", Cut::ShortRead},
    {"GIF8", "gif", Cut::EmptyRead},
    {"RIFF", "webp", Cut::Fails},
    {"8BPS", "psd", Cut::ShortRead, isSoundPsd, removeWhiteMatte},
    {"\x8AMNG", "mng", Cut::Fails, isSoundMng},
    {"\0\0\1\0"sv, "ico", Cut::ShortRead, isSoundIco},
    {"P", "ppm", Cut::Fails},
    // Most raw files are TIFF files whose first picture is a thumbnail.
    {"II", "raw", Cut::Fails, isNoGreyTiff},
    {"MM", "raw", Cut::Fails, isNoGreyTiff},
    {"II", "tiff", Cut::Fails, nullptr, heedGreyOpacity},
    {"MM", "tiff", Cut::Fails, nullptr, heedGreyOpacity},
    // These have little or no signature.
    {"", "tga", Cut::ShortRead, isSoundTga},
    {"\x0A", "pcx", Cut::ShortRead, isSoundPcx},
    {"", "raw", Cut::Fails, isNoGreyTiff},
};

/// The bytes of a file, as a device that remembers being asked for more than it has.
class WatchedInput : public QBuffer {
public:
    explicit WatchedInput(std::string_view file) {
        setData(QByteArray::fromRawData(file.data(), static_cast<int>(file.size())));
        open(ReadOnly | Unbuffered);
    }

    void forget() { m_shortRead = m_emptyRead = false; }
    bool shows(Cut cut) const {
        return (cut == Cut::ShortRead && m_shortRead) || (cut == Cut::EmptyRead && m_emptyRead);
    }

protected:
    qint64 readData(char* data, qint64 wanted) override {
        const qint64 count = QBuffer::readData(data, wanted);
        m_shortRead |= count < wanted;
        m_emptyRead |= count < wanted && count <= 0;
        return count;
    }

private:
    bool m_shortRead = false;
    bool m_emptyRead = false;
};

Size sizeOf(QSize size) { return {size.width(), size.height()}; }

/// An icon holds one picture in several sizes, most often with the smallest first.
void chooseLargest(QImageReader& reader) {
    int largest = 0;
    std::int64_t mostPixels = 0;
    for (int index = 0; index < reader.imageCount() && reader.jumpToImage(index); ++index) {
        const std::int64_t pixels = sizeOf(reader.size()).pixels();
        if (pixels <= mostPixels) continue;
        mostPixels = pixels;
        largest = index;
    }
    reader.jumpToImage(largest);
}

Picture flattened(QImage image) {
    if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_ARGB32);
    const bool opaque = !image.hasAlphaChannel();
    Picture picture(sizeOf(image.size()));
    for (int y = 0; y < picture.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = picture.row(y);
        for (const QRgb* end = in + picture.width(); in != end; ++in) {
            const QRgb pixel = opaque ? *in : qPremultiply(*in);
            *out++ = qRed(pixel);
            *out++ = qGreen(pixel);
            *out++ = qBlue(pixel);
        }
    }
    return picture;
}

}  // namespace

Picture decodeWithQt(std::string_view file) {
    for (const Reader& candidate : kReaders) {
        if (!file.starts_with(candidate.signature) || (candidate.mayRead && !candidate.mayRead(file))) continue;
        const std::string rewritten = candidate.format == "mng"sv ? withoutLoops(file) : "";
        WatchedInput input(rewritten.empty() ? file : rewritten);
        QImageReader reader(&input, candidate.format);
        reader.setAutoDetectImageFormat(false);
        reader.setAutoTransform(true);
        if (!reader.canRead()) continue;

        if (candidate.format == "ico"sv) chooseLargest(reader);
        const QSize size = reader.size();
        if (size.isValid() && !Picture::canHold(sizeOf(size))) return {};
        input.forget();
        QImage image = reader.read();
        if (input.shows(candidate.cut)) return {};
        if (candidate.amend) candidate.amend(image, file);
        return upright(flattened(std::move(image)), chunkOrientation(file));
    }
    return {};
}

}  // namespace image
