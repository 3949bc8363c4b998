// Not part of the public interface.
#pragma once

namespace quarn::detail {

/// A failure of an inner step as its caller hands it up, clear of the caller's own codes; any other result stays.
constexpr int handUp(int result, int offset = 100) { return result < 0 ? result - offset : result; }

}  // namespace quarn::detail
