// Chosen when the library is built. A panel accepts only packages that were made with its own two values.
#pragma once

namespace ktpf {

/// The fixed part of the key text: the CMake setting VARNELT_KEY_TEXT.
extern const char kKeyText[];
/// The description that marks a container as a logo package: the CMake setting VARNELT_KIND_TAG.
extern const char kKindTag[];

}  // namespace ktpf
