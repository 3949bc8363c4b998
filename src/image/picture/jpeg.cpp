// JPEG goes to libjpeg without Qt in between. Qt's reader hides the warnings that tell of a damaged file, and its
// writer always halves the resolution of the colours, which a work file that is read again must keep whole.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs <cstdio>, and jerror.h numbers its messages by the version that jpeglib.h defines.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "image/picture/codecs.h"

namespace image {
namespace {

/// Real files have about ten. Each is a pass over the whole picture, and takes only a few bytes to ask for.
constexpr int kMaxScans = 500;

/// Bytes between the segments of the header or a little filling after the pixels are common and harmless. More left
/// over after the pixels means that the decoder lost its way in them.
bool skippedOnlyFilling(const jpeg_decompress_struct& codec) {
    constexpr int kMarkerSize = 2, kFewBytes = 8;
    const int count = codec.err->msg_parm.i[0];
    if (codec.input_scan_number == 0 || count <= kFewBytes) return true;
    const JOCTET* end = codec.src->next_input_byte - kMarkerSize;
    return std::all_of(end - (count - kFewBytes), end, [](JOCTET byte) { return byte == 0 || byte == 0xFF; });
}

bool isHarmlessWarning(j_common_ptr codec) {
    switch (codec->err->msg_code) {
        case JWRN_ADOBE_XFORM:
        case JWRN_JFIF_MAJOR:
        case JWRN_NOT_SEQUENTIAL: return true;
        case JWRN_EXTRANEOUS_DATA: return skippedOnlyFilling(*reinterpret_cast<j_decompress_ptr>(codec));
        default: return false;
    }
}

/// Owns libjpeg's state for one file, and turns its errors and its warnings of damage into a result.
template <class State>
class Codec : public State {
public:
    Codec() : State{} {
        this->err = jpeg_std_error(&m_errors);
        this->client_data = &m_escape;
        m_errors.error_exit = [](j_common_ptr codec) {
            std::longjmp(*static_cast<std::jmp_buf*>(codec->client_data), 1);
        };
        m_errors.emit_message = [](j_common_ptr codec, int level) {
            if (level < 0 && !isHarmlessWarning(codec)) codec->err->error_exit(codec);
        };
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;
    ~Codec() { jpeg_destroy(reinterpret_cast<j_common_ptr>(static_cast<State*>(this))); }

    /// False when libjpeg gives up. It then jumps out of `calls`, which therefore must own nothing.
    template <class Calls>
    bool attempt(Calls calls) {
        if (setjmp(m_escape) != 0) return false;
        calls();
        return true;
    }

private:
    jpeg_error_mgr m_errors;
    std::jmp_buf m_escape;
};

using Decoder = Codec<jpeg_decompress_struct>;
using Encoder = Codec<jpeg_compress_struct>;

bool readHeader(Decoder& decoder, std::string_view file) {
    return decoder.attempt([&] {
        jpeg_create_decompress(&decoder);
        jpeg_mem_src(&decoder, reinterpret_cast<const unsigned char*>(file.data()), file.size());
        jpeg_save_markers(&decoder, JPEG_APP0 + 1, 0xFFFF);
        jpeg_read_header(&decoder, TRUE);
    });
}

Size sizeOf(JDIMENSION width, JDIMENSION height) { return {static_cast<int>(width), static_cast<int>(height)}; }

void limitScans(j_common_ptr codec) {
    if (reinterpret_cast<j_decompress_ptr>(codec)->input_scan_number > kMaxScans) codec->err->error_exit(codec);
}

/// Files with Adobe's marker, which is nearly all, hold 255 for no ink.
void inkToRgb(const std::vector<JSAMPLE>& inks, bool inverted, std::uint8_t* out) {
    const unsigned flip = inverted ? 0 : 0xFF;
    for (std::size_t at = 0; at < inks.size(); at += 4) {
        for (int channel = 0; channel < Picture::kChannels; ++channel) {
            *out++ = onBlack(inks[at + channel] ^ flip, inks[at + 3] ^ flip);
        }
    }
}

}  // namespace

bool isJpeg(std::string_view file) { return file.starts_with("\xFF\xD8\xFF"); }

JpegHeader readJpegHeader(std::string_view file) {
    Decoder decoder;
    if (!readHeader(decoder, file)) return {};
    JpegHeader header{.size = sizeOf(decoder.image_width, decoder.image_height)};
    for (auto* marker = decoder.marker_list; marker && header.orientation == 1; marker = marker->next) {
        header.orientation = exifOrientation({reinterpret_cast<const char*>(marker->data), marker->data_length});
    }
    return header;
}

Picture decodeJpeg(std::string_view file, int reduction) {
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limitScans;
    Decoder decoder;
    if (!readHeader(decoder, file) || !Picture::canHold(sizeOf(decoder.image_width, decoder.image_height))) return {};

    const bool inked = decoder.out_color_space == JCS_CMYK;
    if (!inked) decoder.out_color_space = JCS_RGB;
    decoder.scale_denom = reduction;
    decoder.progress = &progress;
    if (!decoder.attempt([&] { jpeg_start_decompress(&decoder); })) return {};

    Picture picture(sizeOf(decoder.output_width, decoder.output_height));
    std::vector<JSAMPLE> inks(inked ? decoder.output_width * 4 : 0);
    const bool whole = decoder.attempt([&] {
        for (int y = 0; y < picture.height(); ++y) {
            JSAMPROW row = inked ? inks.data() : picture.row(y);
            jpeg_read_scanlines(&decoder, &row, 1);
            if (inked) inkToRgb(inks, decoder.saw_Adobe_marker, picture.row(y));
        }
        jpeg_finish_decompress(&decoder);
    });
    return whole ? picture : Picture();
}

bool writeJpeg(const Picture& picture, std::FILE* file, int quality, bool halfColours) {
    const Picture coded = halfColours ? halfColour(picture) : picture;
    Encoder encoder;
    return encoder.attempt([&] {
        jpeg_create_compress(&encoder);
        jpeg_stdio_dest(&encoder, file);
        encoder.image_width = coded.width();
        encoder.image_height = coded.height();
        encoder.input_components = Picture::kChannels;
        encoder.in_color_space = halfColours ? JCS_YCbCr : JCS_RGB;
        jpeg_set_defaults(&encoder);
        jpeg_set_quality(&encoder, quality, /*force_baseline=*/TRUE);
        // The defaults sample the brightness twice as finely as the colours, each way.
        if (!halfColours) encoder.comp_info[0].h_samp_factor = encoder.comp_info[0].v_samp_factor = 1;

        jpeg_start_compress(&encoder, TRUE);
        for (int y = 0; y < coded.height(); ++y) {
            auto* row = const_cast<JSAMPROW>(coded.row(y));
            jpeg_write_scanlines(&encoder, &row, 1);
        }
        jpeg_finish_compress(&encoder);
    });
}

}  // namespace image
