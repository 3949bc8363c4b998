/*
 * Decodes a JPEG 2000 file from memory into an RGB picture on black. The bytes must pass the
 * layout check before OpenJPEG sees them; it then pulls them through the read, seek and skip
 * callbacks, which share one position. The decoded planes, whatever their depth, sign or
 * resolution, are scaled to 0 to 255, converted to RGB and darkened by opacity or black ink. A
 * failure at any stage gives an empty picture.
 */
#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "image/picture/codecs.h"
#include "image/picture/jpeg2000layout.h"

namespace image {
namespace {

template <class Object>
using Owner = std::unique_ptr<Object, void (*)(Object*)>;

struct Input {
    std::string_view file;
    std::size_t position = 0;
};

// OpenJPEG takes -1, not 0, as the end of the data. The position must never exceed the file's
// size, or `copy` would throw; `seekInput` refuses such positions.
OPJ_SIZE_T readInput(void* buffer, OPJ_SIZE_T size, void* context) {
    Input& input = *static_cast<Input*>(context);
    const std::size_t count = input.file.copy(static_cast<char*>(buffer), size, input.position);
    input.position += count;
    return count > 0 ? count : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_BOOL seekInput(OPJ_OFF_T position, void* context) {
    Input& input = *static_cast<Input*>(context);
    if (position < 0 || static_cast<std::size_t>(position) > input.file.size()) return OPJ_FALSE;
    input.position = position;
    return OPJ_TRUE;
}

OPJ_OFF_T skipInput(OPJ_OFF_T count, void* context) {
    // Going through `seekInput` means that a skip past either end fails and leaves the position
    // unchanged.
    return seekInput(static_cast<OPJ_OFF_T>(static_cast<Input*>(context)->position) + count, context) ? count : -1;
}

Owner<opj_stream_t> streamOver(Input& input) {
    Owner<opj_stream_t> stream(opj_stream_default_create(OPJ_TRUE), opj_stream_destroy);
    if (!stream) return stream;
    opj_stream_set_user_data(stream.get(), &input, nullptr);
    opj_stream_set_user_data_length(stream.get(), input.file.size());
    opj_stream_set_read_function(stream.get(), readInput);
    opj_stream_set_seek_function(stream.get(), seekInput);
    opj_stream_set_skip_function(stream.get(), skipInput);
    return stream;
}

Size sizeOf(const opj_image_t& image) {
    return {static_cast<int>(image.x1 - image.x0), static_cast<int>(image.y1 - image.y0)};
}

bool isUsable(const opj_image_comp_t& plane) {
    // The sizes must not be 0, since `sampleAt` subtracts 1 from them unsigned.
    return plane.data && plane.w > 0 && plane.h > 0 && plane.prec >= 1 && plane.prec <= 31;
}

/// From 0 to 255. A plane may have any depth, a sign, and fewer samples than the picture has pixels.
int sampleAt(const opj_image_comp_t& plane, unsigned x, unsigned y) {
    // Pixels beyond the last sample reuse it: with `dx` 2 and `w` 3, x = 6 gives 3, cut to column
    // 2.
    const std::size_t column = std::min(x / plane.dx, plane.w - 1), row = std::min(y / plane.dy, plane.h - 1);
    const std::int64_t top = (std::int64_t{1} << plane.prec) - 1;
    // Signed samples are shifted to start at 0: with 8 bits, `top` is 255 and 128 is added, so
    // -128 becomes 0.
    const std::int64_t value = plane.data[row * plane.w + column] + (plane.sgnd ? top / 2 + 1 : 0);
    // Half of `top` rounds to the nearest: 512 of 1023 gives 131071 / 1023 = 128.
    return static_cast<int>((std::clamp<std::int64_t>(value, 0, top) * 255 + top / 2) / top);
}

using Rgb = std::array<int, Picture::kChannels>;

Rgb fromYcc(Rgb ycc) {
    const double luma = ycc[0], blue = ycc[1] - 128, red = ycc[2] - 128;
    const auto level = [](double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); };
    return {level(luma + 1.402 * red), level(luma - 0.344136 * blue - 0.714136 * red), level(luma + 1.772 * blue)};
}

/// The planes are one grey or three colours, and then perhaps one that darkens them: opacity, or black ink.
Picture toPicture(const opj_image_t& image) {
    const std::span planes(image.comps, image.numcomps);
    if (planes.empty() || !std::ranges::all_of(planes, isUsable)) return {};
    // Two planes are grey and opacity, so only three or more count as colours.
    const std::size_t colours = planes.size() < 3 ? 1 : 3;
    // Colour planes coarser than the first are taken for colour differences even when the file
    // doesn't say so.
    const bool ycc = colours == 3 && (image.color_space == OPJ_CLRSPC_SYCC || planes[1].dx > planes[0].dx);
    const int flip = image.color_space == OPJ_CLRSPC_CMYK ? 0xFF : 0;

    Picture picture(sizeOf(image));
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* out = picture.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            Rgb colour;
            // With one colour, `at % colours` repeats the grey plane in all three channels.
            for (std::size_t at = 0; at < colour.size(); ++at) colour[at] = sampleAt(planes[at % colours], x, y) ^ flip;
            const int opacity = planes.size() > colours ? sampleAt(planes[colours], x, y) ^ flip : 255;
            for (const int value : ycc ? fromYcc(colour) : colour) *out++ = onBlack(value, opacity);
        }
    }
    return picture;
}

}  // namespace

Picture decodeJpeg2000(std::string_view file) {
    if (!isSoundJpeg2000(file)) return {};
    // The stream keeps a pointer to `input`, which must therefore be declared first and destroyed
    // last.
    Input input{file};
    const Owner<opj_stream_t> stream = streamOver(input);
    const Owner<opj_codec_t> codec(opj_create_decompress(isJp2Container(file) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K),
                                   opj_destroy_codec);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!stream || !codec || !opj_setup_decoder(codec.get(), &parameters)) return {};

    opj_image_t* described = nullptr;
    const bool hasHeader = opj_read_header(stream.get(), codec.get(), &described);
    // Owned before the result is checked, so that an image is freed even when reading the header
    // failed.
    const Owner<opj_image_t> image(described, opj_image_destroy);
    if (!hasHeader || !Picture::canHold(sizeOf(*image))) return {};
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get())) {
        return {};
    }
    return toPicture(*image);
}

}  // namespace image
