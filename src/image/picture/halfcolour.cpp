// A JPEG file with colours at half the resolution stores one colour for each block of 2 x 2 pixels. Their plain
// average puts a dim fringe around thin coloured lines: a channel that would have to go below 0 or above 255 is cut
// off there. Each colour is therefore corrected for what decoders make of it, and the brightness of each pixel fitted
// to the colours that it gets. Some decoders repeat a block's colour over its pixels, others blend it with the next
// block's; the corrections are made for both alike, so that neither loses.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "image/picture/codecs.h"

namespace image {
namespace {

/// Each round takes the errors of the last one into account. Later rounds gain less and less.
constexpr int kRounds = 3;
/// Steps towards the best brightness of one pixel. Each brings back a channel that has been cut off.
constexpr int kLumaSteps = 6;

using Rgb = std::array<float, Picture::kChannels>;

struct Chroma {
    float cb = 0, cr = 0;

    Chroma& operator+=(const Chroma& other) {
        cb += other.cb;
        cr += other.cr;
        return *this;
    }
    friend Chroma operator*(float weight, const Chroma& chroma) { return {weight * chroma.cb, weight * chroma.cr}; }
};

// The conversions of JFIF, without the offset of 128 for the colours.

float lumaOf(const std::uint8_t* pixel) { return 0.299f * pixel[0] + 0.587f * pixel[1] + 0.114f * pixel[2]; }

Chroma chromaOf(const Rgb& rgb) {
    return {-0.168736f * rgb[0] - 0.331264f * rgb[1] + 0.5f * rgb[2],
            0.5f * rgb[0] - 0.418688f * rgb[1] - 0.081312f * rgb[2]};
}

/// What a colour adds to the brightness in each channel.
Rgb offsetsOf(const Chroma& chroma) {
    return {1.402f * chroma.cr, -0.344136f * chroma.cb - 0.714136f * chroma.cr, 1.772f * chroma.cb};
}

/// The brightness that brings the pixel closest to `target` with these offsets, starting from `luma`.
float fittedLuma(const std::uint8_t* target, const Rgb& offsets, float luma) {
    for (int step = 0; step < kLumaSteps; ++step) {
        float excess = 0;
        int uncut = 0;
        for (int channel = 0; channel < Picture::kChannels; ++channel) {
            const float value = luma + offsets[channel];
            if (value <= 0 || value >= 255) continue;
            excess += value - target[channel];
            ++uncut;
        }
        if (uncut == 0) break;
        luma = std::clamp(luma - excess / uncut, 0.0f, 255.0f);
    }
    return luma;
}

/// The colours of the blocks, and how each decoder spreads them over the pixels.
class BlockColours {
public:
    /// Starts from the plain averages.
    explicit BlockColours(const Picture& picture)
        : m_columns((picture.width() + 1) / 2), m_rows((picture.height() + 1) / 2), m_colours(m_columns * m_rows) {
        addAverages(picture, [&](int x, int y) {
            const std::uint8_t* pixel = picture.row(y) + x * Picture::kChannels;
            return Rgb{float(pixel[0]), float(pixel[1]), float(pixel[2])};
        });
    }

    /// Adds to each block's colour that of `difference(x, y)`, averaged over the block's pixels.
    template <class Difference>
    void addAverages(const Picture& picture, Difference difference) {
        std::vector<Chroma> sums(m_colours.size());
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) sums[blockOf(x, y)] += chromaOf(difference(x, y));
        }
        for (int row = 0; row < m_rows; ++row) {
            for (int column = 0; column < m_columns; ++column) {
                const int pixels = std::min(2, picture.width() - 2 * column) * std::min(2, picture.height() - 2 * row);
                m_colours[row * m_columns + column] += (1.0f / pixels) * sums[row * m_columns + column];
            }
        }
    }

    /// The colour of the pixel's block, which is also what is stored.
    Chroma repeated(int x, int y) const { return m_colours[blockOf(x, y)]; }

    /// libjpeg's way: 9/16 of the own block, 3/16 of each neighbour on the pixel's side, 1/16 of the one across.
    Chroma blended(int x, int y) const {
        const int column = x / 2, row = y / 2;
        const int across = std::clamp(column + (x % 2 ? 1 : -1), 0, m_columns - 1);
        const int beside = std::clamp(row + (y % 2 ? 1 : -1), 0, m_rows - 1);
        const auto at = [&](int c, int r) { return m_colours[r * m_columns + c]; };
        Chroma colour = (9 / 16.0f) * at(column, row);
        colour += (3 / 16.0f) * at(across, row);
        colour += (3 / 16.0f) * at(column, beside);
        colour += (1 / 16.0f) * at(across, beside);
        return colour;
    }

private:
    int blockOf(int x, int y) const { return y / 2 * m_columns + x / 2; }

    int m_columns, m_rows;
    std::vector<Chroma> m_colours;
};

std::uint8_t toByte(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))); }

}  // namespace

Picture halfColour(const Picture& picture) {
    BlockColours colours(picture);
    const std::size_t width = picture.width();
    std::vector<float> luma(picture.size().pixels());
    const auto pixelAt = [&](int x, int y) { return picture.row(y) + x * Picture::kChannels; };
    const auto fit = [&] {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const std::uint8_t* pixel = pixelAt(x, y);
                const float plain = lumaOf(pixel);
                const float repeated = fittedLuma(pixel, offsetsOf(colours.repeated(x, y)), plain);
                luma[y * width + x] = (repeated + fittedLuma(pixel, offsetsOf(colours.blended(x, y)), plain)) / 2;
            }
        }
    };

    fit();
    for (int round = 0; round < kRounds; ++round) {
        colours.addAverages(picture, [&](int x, int y) {
            const std::uint8_t* pixel = pixelAt(x, y);
            const float brightness = luma[y * width + x];
            const Rgb shown[] = {offsetsOf(colours.repeated(x, y)), offsetsOf(colours.blended(x, y))};
            Rgb error{};
            for (const Rgb& offsets : shown) {
                for (int channel = 0; channel < Picture::kChannels; ++channel) {
                    error[channel] += (pixel[channel] - std::clamp(brightness + offsets[channel], 0.0f, 255.0f)) / 2;
                }
            }
            return error;
        });
        fit();
    }

    Picture coded(picture.size());
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* out = coded.row(y);
        for (int x = 0; x < picture.width(); ++x) {
            const Chroma colour = colours.repeated(x, y);
            *out++ = toByte(luma[y * width + x]);
            *out++ = toByte(colour.cb + 128);
            *out++ = toByte(colour.cr + 128);
        }
    }
    return coded;
}

}  // namespace image
