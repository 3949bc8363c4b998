#pragma once

#include <string>

#include "ktpffile/settings.h"
#include "support/support.h"

namespace support {

/// What packages.py finds in a package; a malformed one fails the test. An ".osf3" begins with its description and
/// its custom info, each with a line end. Then every entry is a line: its name, ": ", and "folder", a logo's form and
/// size, a short content, or the number of bytes.
inline std::string listingOf(const std::string& package, const std::string& userKey = "") {
    const ScopedVariable keyText("VARNELT_KEY_TEXT", ktpf::kKeyText);
    return outputOf("/usr/bin/python3 '" VARNELT_SOURCE_DIR "/tests/support/packages.py' " + package + " " + userKey);
}

}  // namespace support
