// A JPEG file with colours at half the resolution stores one colour for each block of 2 x 2 pixels. Their plain
// average puts a dim fringe around thin coloured lines: a channel that would have to go below 0 or above 255 is cut
// off there. Each colour is therefore corrected for what decoders make of it, and the brightness of each pixel fitted
// to the colours that it gets. Some decoders repeat a block's colour over its pixels, others blend it with the next
// block's; the corrections are made for both alike, so that neither loses.
//
// Each row is taken apart into its channels and worked on as a whole, so that the compiler can take several pixels
// in one step; no copy of the whole picture is made.
#include <algorithm>
#include <vector>

#include "image/picture/codecs.h"

namespace image {
namespace {

/// Each round takes the errors of the last one into account. A third would gain a tenth of a decibel at most.
constexpr int kRounds = 2;
/// Steps towards the best brightness of a pixel. Each finds it for the channels that the last one left uncut, and
/// few pixels need more than two.
constexpr int kLumaSteps = 2;

// The conversions of JFIF, without the offset of 128 for the colour differences.
constexpr float kRedPerCr = 1.402f, kGreenPerCb = -0.344136f, kGreenPerCr = -0.714136f, kBluePerCb = 1.772f;

float cbOf(float red, float green, float blue) { return -0.168736f * red - 0.331264f * green + 0.5f * blue; }
float crOf(float red, float green, float blue) { return 0.5f * red - 0.418688f * green - 0.081312f * blue; }
float lumaOf(float red, float green, float blue) { return 0.299f * red + 0.587f * green + 0.114f * blue; }

/// Written out, unlike `std::clamp`, so that it takes no branch.
float shown(float value) {
    const float above = value > 0 ? value : 0;
    return above < 255 ? above : 255;
}

std::uint8_t toByte(float value) {
    // What is shown is never negative, and `std::lround` would be a call for each byte.
    return static_cast<std::uint8_t>(shown(value) + 0.5f);  // NOLINT(bugprone-incorrect-roundings)
}

/// Adds how far a channel is above its target, unless it is cut off.
void addExcess(float value, float target, float& excess, float& uncut) {
    const bool inside = value > 0 && value < 255;
    excess += inside ? value - target : 0;
    uncut += inside ? 1 : 0;
}

/// What a colour adds to each channel of a pixel.
struct Offsets {
    float red, green, blue;

    Offsets(float cb, float cr)
        : red(kRedPerCr * cr), green(kGreenPerCb * cb + kGreenPerCr * cr), blue(kBluePerCb * cb) {}
};

/// The brightness that brings a pixel closest to `red`, `green` and `blue` in both kinds of decoder at once, whose
/// colours add `repeated` and `blended` to the channels, starting from `luma`. One fit for both, since the best of each
/// may lie far apart beside a thin line, and their middle then suits neither. Without branches, so that it runs for
/// several pixels at once.
float fittedLuma(float red, float green, float blue, const Offsets& repeated, const Offsets& blended, float luma) {
    for (int step = 0; step < kLumaSteps; ++step) {
        float excess = 0, uncut = 0;
        for (const Offsets* offsets : {&repeated, &blended}) {
            addExcess(luma + offsets->red, red, excess, uncut);
            addExcess(luma + offsets->green, green, excess, uncut);
            addExcess(luma + offsets->blue, blue, excess, uncut);
        }
        luma = shown(luma - excess / (uncut > 0 ? uncut : 1));
    }
    return luma;
}

/// One colour difference at the pixels of a row, as each kind of decoder shows it.
struct SpreadRow {
    std::vector<float> repeated, blended;

    explicit SpreadRow(int width) : repeated(width), blended(width) {}
};

/// The channels of one row of a picture, as floating-point numbers.
struct RgbRow {
    std::vector<float> red, green, blue;

    explicit RgbRow(int width) : red(width), green(width), blue(width) {}

    void load(const Picture& picture, int y) {
        const std::uint8_t* pixel = picture.row(y);
        for (std::size_t x = 0; x < red.size(); ++x) {
            red[x] = *pixel++;
            green[x] = *pixel++;
            blue[x] = *pixel++;
        }
    }
};

/// The colour of each block of a picture.
class HalfColour {
public:
    explicit HalfColour(const Picture& picture)
        : m_picture(picture),
          m_width(picture.width()),
          m_height(picture.height()),
          m_columns((m_width + 1) / 2),
          m_rows((m_height + 1) / 2),
          m_cb(std::size_t(m_columns) * m_rows),
          m_cr(m_cb.size()) {
        // The plain averages.
        addBlockAverages([&](const RgbRow& row, int, float* cb, float* cr) {
            for (int x = 0; x < m_width; ++x) {
                cb[x] = cbOf(row.red[x], row.green[x], row.blue[x]);
                cr[x] = crOf(row.red[x], row.green[x], row.blue[x]);
            }
        });
    }

    /// Adds to each block's colour the average error that both kinds of decoder make over its pixels.
    void correct() {
        SpreadRow cb(m_width), cr(m_width);
        addBlockAverages([&](const RgbRow& row, int y, float* cbError, float* crError) {
            spread(m_cb, y, cb);
            spread(m_cr, y, cr);
            const float *red = row.red.data(), *green = row.green.data(), *blue = row.blue.data();
            for (int x = 0; x < m_width; ++x) {
                const float luma = lumaOf(red[x], green[x], blue[x]);
                const float redError =
                    2 * red[x] - shown(luma + kRedPerCr * cr.repeated[x]) - shown(luma + kRedPerCr * cr.blended[x]);
                const float greenError = 2 * green[x] -
                                         shown(luma + kGreenPerCb * cb.repeated[x] + kGreenPerCr * cr.repeated[x]) -
                                         shown(luma + kGreenPerCb * cb.blended[x] + kGreenPerCr * cr.blended[x]);
                const float blueError =
                    2 * blue[x] - shown(luma + kBluePerCb * cb.repeated[x]) - shown(luma + kBluePerCb * cb.blended[x]);
                cbError[x] = cbOf(redError, greenError, blueError) / 2;
                crError[x] = crOf(redError, greenError, blueError) / 2;
            }
        });
    }

    /// Brightness, then the colour differences with 128 for none.
    Picture coded() const {
        Picture result(Size{m_width, m_height});
        SpreadRow cb(m_width), cr(m_width);
        RgbRow row(m_width);
        std::vector<float> luma(m_width);
        for (int y = 0; y < m_height; ++y) {
            row.load(m_picture, y);
            spread(m_cb, y, cb);
            spread(m_cr, y, cr);
            const float *red = row.red.data(), *green = row.green.data(), *blue = row.blue.data();
            for (int x = 0; x < m_width; ++x) {
                luma[x] = fittedLuma(red[x], green[x], blue[x], Offsets(cb.repeated[x], cr.repeated[x]),
                                     Offsets(cb.blended[x], cr.blended[x]), lumaOf(red[x], green[x], blue[x]));
            }
            std::uint8_t* out = result.row(y);
            for (int x = 0; x < m_width; ++x) {
                *out++ = toByte(luma[x]);
                *out++ = toByte(cb.repeated[x] + 128);
                *out++ = toByte(cr.repeated[x] + 128);
            }
        }
        return result;
    }

private:
    /// Adds to the colour of each block the average over its pixels of a difference. `differences(row, y, cb, cr)`
    /// gives those of `row`, the row `y` of the picture, in the arrays `cb` and `cr`.
    template <class Differences>
    void addBlockAverages(Differences differences) {
        std::vector<float> cbSums(m_cb.size()), crSums(m_cr.size()), cb(m_width), cr(m_width);
        RgbRow row(m_width);
        for (int y = 0; y < m_height; ++y) {
            row.load(m_picture, y);
            differences(row, y, cb.data(), cr.data());
            const std::size_t blocks = y / 2 * std::size_t(m_columns);
            for (int x = 0; x < m_width; ++x) {
                cbSums[blocks + x / 2] += cb[x];
                crSums[blocks + x / 2] += cr[x];
            }
        }
        for (int row = 0; row < m_rows; ++row) {
            for (int column = 0; column < m_columns; ++column) {
                const float pixels = std::min(2, m_width - 2 * column) * std::min(2, m_height - 2 * row);
                const std::size_t at = row * std::size_t(m_columns) + column;
                m_cb[at] += cbSums[at] / pixels;
                m_cr[at] += crSums[at] / pixels;
            }
        }
    }

    /// A plane of blocks at the pixels of row `y`. Blended as libjpeg does: 9/16 of the own block, 3/16 of each
    /// neighbour on the pixel's side, 1/16 of the one across.
    void spread(const std::vector<float>& blocks, int y, SpreadRow& row) const {
        const float* own = &blocks[y / 2 * std::size_t(m_columns)];
        const float* beside = &blocks[std::clamp(y / 2 + (y % 2 ? 1 : -1), 0, m_rows - 1) * std::size_t(m_columns)];
        for (int x = 0; x < m_width; ++x) {
            const int column = x / 2, across = std::clamp(column + (x % 2 ? 1 : -1), 0, m_columns - 1);
            row.repeated[x] = own[column];
            row.blended[x] = (9 * own[column] + 3 * (own[across] + beside[column]) + beside[across]) / 16;
        }
    }

    const Picture& m_picture;  ///< The picture to show.
    int m_width, m_height, m_columns, m_rows;
    std::vector<float> m_cb, m_cr;  ///< The colour of each block, in rows.
};

}  // namespace

Picture halfColour(const Picture& picture) {
    HalfColour colours(picture);
    for (int round = 0; round < kRounds; ++round) colours.correct();
    return colours.coded();
}

}  // namespace image
