#pragma once

#include <functional>

namespace quarn {

/// Receives a producer's data piece by piece. Returns the number of bytes that it took, at most `length`, or a
/// negative value, which stops the producer with an error.
using FuncOnOutput = std::function<int(const char* data, int length)>;
/// The same for unsigned bytes.
using FuncOnByteOutput = std::function<int(const unsigned char* data, int length)>;

}  // namespace quarn
