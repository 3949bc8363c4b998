#include "image/picture/jpeg2000layout.h"

#include <algorithm>
#include <set>

#include "image/picture/codecs.h"
#include "image/picture/fields.h"

namespace image {
namespace {

using namespace std::string_view_literals;
using std::size_t;

constexpr std::string_view kContainerSignature = "\0\0\0\x0CjP  \r\n\x87\n"sv;
constexpr std::string_view kCodestreamSignature = "\xFF\x4F\xFF\x51";

enum Marker { kCodingStyle = 0xFF52, kPlaneCodingStyle = 0xFF53, kTilePart = 0xFF90, kData = 0xFF93, kEnd = 0xFFD9 };
constexpr size_t kMarkerSize = 2;

// In the codestream. Behind each horizontal number stands its vertical one.
constexpr size_t kRightAt = 8, kLeftAt = 16, kTileWidthAt = 24, kTileLeftAt = 32, kVertical = 4, kPlanesAt = 40;
// In the segment that begins a part of a tile.
constexpr size_t kTileNumberAt = 4, kPartLengthAt = 6;

constexpr size_t kMaxPlanes = 8;

size_t byteAt(std::string_view bytes, size_t at) { return at < bytes.size() ? bytes[at] & 0xFF : 0; }
size_t shortAt(std::string_view bytes, size_t at) { return numberAt<std::uint16_t>(bytes, at, ByteOrder::Big); }
size_t longAt(std::string_view bytes, size_t at) { return numberAt<std::uint32_t>(bytes, at, ByteOrder::Big); }

/// From the start of the codestream to the end of the file; empty when there is none.
std::string_view codestreamOf(std::string_view file) {
    if (!isJp2Container(file)) return file;
    // A box begins with its length and its type. After a length of 1 the real one follows, in 64 bits.
    for (size_t at = 0; at + 16 <= file.size();) {
        const bool isLong = longAt(file, at) == 1;
        if (file.substr(at + 4, 4) == "jp2c") return file.substr(at + (isLong ? 16 : 8));
        at += std::max<size_t>(longAt(file, isLong ? at + 12 : at), 8);
    }
    return {};
}

size_t pixelCount(std::string_view stream) {
    const auto along = [&](size_t axis) { return longAt(stream, kRightAt + axis) - longAt(stream, kLeftAt + axis); };
    return along(0) * along(kVertical);
}

size_t tileCount(std::string_view stream) {
    const auto along = [&](size_t axis) -> size_t {
        const size_t start = longAt(stream, kTileLeftAt + axis), end = longAt(stream, kRightAt + axis);
        const size_t step = longAt(stream, kTileWidthAt + axis);
        return step > 0 && end > start ? (end - start + step - 1) / step : 0;
    };
    return along(0) * along(kVertical);
}

/// At least so many for each plane that the coding style at the front of `segment` is for.
size_t precinctCount(std::string_view segment, size_t pixels) {
    const bool forOnePlane = shortAt(segment, 0) == kPlaneCodingStyle;
    const size_t flagsAt = forOnePlane ? 5 : 4, levelsAt = forOnePlane ? 6 : 9, sizesAt = levelsAt + 5;
    if ((byteAt(segment, flagsAt) & 1) == 0) return 0;

    size_t count = 0;
    // From the full resolution down. A size is two powers of two, in four bits each.
    for (size_t level = byteAt(segment, levelsAt) + 1; level-- > 0; pixels /= 4) {
        const size_t size = byteAt(segment, sizesAt + level);
        count += pixels >> (size / 16 + size % 16);
    }
    return count;
}

}  // namespace

bool isJp2Container(std::string_view file) { return file.starts_with(kContainerSignature); }

bool isJpeg2000(std::string_view file) { return isJp2Container(file) || file.starts_with(kCodestreamSignature); }

bool isSoundJpeg2000(std::string_view file) {
    const std::string_view stream = codestreamOf(file);
    if (!stream.starts_with(kCodestreamSignature) || shortAt(stream, kPlanesAt) > kMaxPlanes) return false;

    std::set<size_t> tiles;
    size_t partEnd = 0;
    for (size_t at = kMarkerSize; at < stream.size() && shortAt(stream, at) != kEnd;) {
        const size_t marker = shortAt(stream, at);
        if (marker == kCodingStyle || marker == kPlaneCodingStyle) {
            // Even a blank precinct takes a byte.
            if (precinctCount(stream.substr(at), pixelCount(stream)) > stream.size()) return false;
        } else if (marker == kTilePart) {
            tiles.insert(shortAt(stream, at + kTileNumberAt));
            const size_t length = longAt(stream, at + kPartLengthAt);
            partEnd = length > 0 ? at + length : stream.size();
        }
        at = marker == kData ? std::max(partEnd, at + kMarkerSize)
                             : at + kMarkerSize + shortAt(stream, at + kMarkerSize);
    }
    return tiles.size() == tileCount(stream);
}

}  // namespace image
