#pragma once

#include <cstddef>
#include <string>

namespace platform {

/// Fills the buffer from the system's generator. Throws `std::system_error` on a system that has none.
void fillRandom(void* buffer, std::size_t size);

/// `count` random digits out of "0123456789abcdef".
std::wstring randomHexDigits(std::size_t count);

}  // namespace platform
