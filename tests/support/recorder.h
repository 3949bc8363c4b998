#pragma once

#include <algorithm>
#include <string>

namespace support {

/// Keeps what a producer gives its output callback, and can refuse one of the calls.
struct Recorder {
    /// Fits a callback of any kind of bytes. The recorder must outlive it.
    auto callback() {
        return [this](const void* data, int length) {
            if (calls++ == refusedCall) return -9;
            bytes.append(static_cast<const char*>(data), length);
            largestPiece = std::max(largestPiece, length);
            return length;
        };
    }

    int refusedCall = -1;  ///< Counted from 0.
    int calls = 0;
    int largestPiece = 0;
    std::string bytes{};
};

}  // namespace support
