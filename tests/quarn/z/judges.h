// Other programs' view of the formats. They work through a file in the current folder.
#pragma once

#include <string>

#include "support/support.h"

namespace judges {

inline std::string filtered(const std::string& command, const std::string& input) {
    support::put("judged", input);
    return support::outputOf(command + " < judged");
}

inline std::string python(const std::string& expression, const std::string& input) {
    return filtered("/usr/bin/python3 -c 'import sys, zlib; b = sys.stdin.buffer.read(); sys.stdout.buffer.write(" +
                        expression + ")'",
                    input);
}

/// `format` is a `ZFormat`.
inline std::string packed(int format, const std::string& plain) {
    if (format == 2) return filtered("gzip -n", plain);
    return python(format == 1 ? "zlib.compress(b)" : "zlib.compress(b, wbits=-15)", plain);
}

inline std::string unpacked(int format, const std::string& stream) {
    if (format == 2) return filtered("gzip -d", stream);
    return python(format == 1 ? "zlib.decompress(b)" : "zlib.decompress(b, -15)", stream);
}

/// Several blocks on both sides of a compressor, with stretches that compress and that do not.
inline std::string sample() {
    std::string text = support::noise(70'000);
    for (int line = 0; line < 20'000; ++line) text += "line " + std::to_string(line) + "\n";
    return text + std::string(100'000, '\0');
}

}  // namespace judges
