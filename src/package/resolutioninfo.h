#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// A logo unit of a job, or a row of the extra-resolution table. Only rows use the two numbers.
struct _HMIResolutionInfo {
    static constexpr std::int32_t kNoPlatform = -1;

    std::wstring sName;        ///< The board type of a default unit, the platform of an appended one, a row's "Type".
    std::wstring sResolution;  ///< Such as "800x480".
    std::int32_t nBitIndex = 0;
    std::int32_t nPlatformCode = kNoPlatform;
};

namespace package {

/// Reads a text as scanf's "%dx%d" does: a number that the text does not supply is left alone.
void scanResolution(std::wstring_view text, int& width, int& height);

}  // namespace package
