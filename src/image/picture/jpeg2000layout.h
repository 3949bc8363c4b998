// What a JPEG 2000 file says about its own structure.
#pragma once

#include <string_view>

namespace image {

/// False for a bare codestream.
bool isJp2Container(std::string_view file);

/// Whether the file has every tile, few planes, and room for the precincts that it announces. OpenJPEG leaves a missing
/// tile black, and sets up all that is announced before it reads a pixel: a hundred bytes could take gigabytes.
bool isSoundJpeg2000(std::string_view file);

}  // namespace image
