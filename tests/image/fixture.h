#pragma once

#include <filesystem>
#include <string>

#include "image/dealpic.h"
#include "support/support.h"

/// Tests whose pictures are made and judged by Pillow.
class PictureTest : public support::InTempFolder {
protected:
    /// Runs a script with all of pictures.py at hand, and gives what it prints. A failed `assert` fails the test.
    static std::string python(const std::string& script) {
        return support::outputOf("PYTHONPATH='" VARNELT_SOURCE_DIR
                                 "/tests/image' /usr/bin/python3 -B - <<'END'\n"
                                 "from pictures import *\n" +
                                 script + "\nEND");
    }

    /// `generateLogo`, with what it prints kept in `m_printed`.
    int convert(int type, const std::wstring& source, const std::wstring& destination, image::Size size = {40, 24}) {
        int result = 0;
        m_printed = support::printedBy(
            [&] { result = m_converter.generateLogo(type, size.width, size.height, source, destination); });
        return result;
    }

    /// A picture of 16 x 16 pixels, all of another colour.
    static std::string noisyPixmap(unsigned seed = 1) { return "P6\n16 16\n255\n" + support::noise(16 * 16 * 3, seed); }

    CDealPic m_converter;
    std::string m_printed;
};
