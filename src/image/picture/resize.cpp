// Qt's smooth scaling averages boxes, which lets thin lines and fine patterns beat against the new grid.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>
#include <numeric>
#include <span>
#include <vector>

#include "image/picture/picture.h"

namespace image {
namespace {

constexpr std::int64_t kMaxTargetPixels = 1 << 26;
constexpr int kLobes = 3;

/// The three channels of a pixel and one lane that is not used.
using Lanes [[gnu::vector_size(16)]] = float;

double lanczos(double distance) {
    if (distance == 0) return 1;
    if (std::abs(distance) >= kLobes) return 0;
    const double angle = std::numbers::pi * distance;
    return kLobes * std::sin(angle) * std::sin(angle / kLobes) / (angle * angle);
}

/// For each new pixel along one side, the weights of a run of old pixels. All runs have one length.
class Filter {
public:
    Filter(int from, int to) {
        const double step = static_cast<double>(from) / to;
        const double stretch = std::max(step, 1.0);
        m_taps = std::min(static_cast<int>(std::ceil(2 * kLobes * stretch)), from);
        m_firsts.resize(to);
        m_weights.resize(static_cast<std::size_t>(to) * m_taps);
        for (int at = 0; at < to; ++at) {
            const double centre = (at + 0.5) * step - 0.5;
            const int first = std::clamp(static_cast<int>(std::floor(centre - kLobes * stretch)) + 1, 0, from - m_taps);
            const std::span run(&m_weights[static_cast<std::size_t>(at) * m_taps], m_taps);
            for (int tap = 0; tap < m_taps; ++tap) {
                run[tap] = static_cast<float>(lanczos((first + tap - centre) / stretch));
            }
            const auto sum = static_cast<float>(std::accumulate(run.begin(), run.end(), 0.0));
            for (float& weight : run) weight /= sum;
            m_firsts[at] = first;
        }
    }

    int first(int at) const { return m_firsts[at]; }
    std::span<const float> weights(int at) const {
        return std::span(m_weights).subspan(static_cast<std::size_t>(at) * m_taps, m_taps);
    }

private:
    int m_taps;
    std::vector<int> m_firsts;
    std::vector<float> m_weights;
};

/// Row `y` of the picture with its new height and its old width.
void mixRows(const Picture& picture, const Filter& filter, int y, float* __restrict mixed) {
    const std::size_t length = picture.rowBytes();
    std::fill_n(mixed, length, 0.0f);
    int row = filter.first(y);
    for (const float weight : filter.weights(y)) {
        const std::uint8_t* in = picture.row(row++);
        for (std::size_t at = 0; at < length; ++at) mixed[at] += weight * static_cast<float>(in[at]);
    }
}

/// Reads and writes one value beyond the last pixel.
void mixColumns(const float* mixed, const Filter& filter, int width, float* __restrict out) {
    for (int x = 0; x < width; ++x, out += Picture::kChannels) {
        const float* in = mixed + filter.first(x) * Picture::kChannels;
        Lanes sum{};
        for (const float weight : filter.weights(x)) {
            Lanes pixel;
            std::memcpy(&pixel, in, sizeof pixel);
            sum += weight * pixel;
            in += Picture::kChannels;
        }
        std::memcpy(out, &sum, sizeof sum);
    }
}

void roundToBytes(const float* values, std::size_t count, std::uint8_t* __restrict out) {
    for (std::size_t at = 0; at < count; ++at) {
        // NOLINTNEXTLINE(bugprone-incorrect-roundings): what is negative becomes 0 anyway, and this vectorises.
        const auto level = static_cast<std::int16_t>(values[at] + 0.5f);
        out[at] = std::min<std::int16_t>(std::max<std::int16_t>(level, 0), 255);
    }
}

}  // namespace

Picture resized(const Picture& picture, Size size) try {
    if (!picture || !Picture::canHold(size) || size.pixels() > kMaxTargetPixels) return {};
    if (picture.size() == size) return picture;

    Picture result(size);
    const Filter vertical(picture.height(), size.height);
    const Filter horizontal(picture.width(), size.width);
    std::vector<float> wide(picture.rowBytes() + 1);
    std::vector<float> fitted(result.rowBytes() + 1);
    for (int y = 0; y < size.height; ++y) {
        mixRows(picture, vertical, y, wide.data());
        mixColumns(wide.data(), horizontal, size.width, fitted.data());
        roundToBytes(fitted.data(), result.rowBytes(), result.row(y));
    }
    return result;
} catch (const std::bad_alloc&) {
    return {};
}

}  // namespace image
