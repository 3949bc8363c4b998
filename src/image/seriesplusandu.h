#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr int MAX_LOGO_COLOR = 224;

struct PIXELRGB_PMM {
    std::uint8_t red, green, blue;
};
static_assert(sizeof(PIXELRGB_PMM) == 3);

struct PPMHEADER {
    int nWidth = 0;  ///< 0 for a token that is no number, as are the next two.
    int nHeight = 0;
    int nMaxVal = 0;
    /// Where the pixels begin. For the binary kinds, after the one byte of white space that follows the fourth
    /// token; for the text kinds, it is reckoned from the lengths of the tokens.
    int nHeaderLen = 0;
    int bBinary = 0;
    std::string sMagic;
};

/// The start of a palette file. There follow the width, the height and the number of colours in 32 bits each, the
/// colours in the order of their first use, and for each pixel the index of its colour plus 32. All is little-endian.
struct LOGOBINHEADER {
    std::uint32_t nMagic = 0x13147520;
    std::uint32_t nFileLen = 0;
};
static_assert(sizeof(LOGOBINHEADER) == 8);

/// Turns a binary portable pixmap into the palette logo of picture type 4.
class CSeriesPlusAndU {
public:
    /// The output replaces a file or a link of that name, and is never written through a link.
    /// A pixel whose colour finds no room among the first `MAX_LOGO_COLOR` is written as 0, with one warning for
    /// each row that has any. False for an empty path, a header that `ReadHeader` refuses, a kind other than "P6", a
    /// width or height that is negative or no number, a maximum that is no number from 1 to 255 (a comment, above
    /// all, or two bytes a sample), a file shorter than its header promises, lack of memory, and unless the output
    /// was written whole.
    bool GenerateBinFile(std::wstring ppmFilePath, std::wstring objFilePath);

    // Its steps. The rows that they fill and write exist only while it runs.

    /// True for the kinds "P1" to "P6", unless the four tokens run on to the end of the 4096 bytes that are read.
    bool ReadHeader(const std::wstring& wsPath);
    const PPMHEADER& header() const { return m_header; }
    /// True when the rows were filled, which they are for "P6" only.
    bool ReadData_Binary(const std::wstring& wsPath);
    /// The text kinds are not read.
    void ReadData_ASCII(const std::wstring& /*wsPath*/) {}
    bool WriteData_Bin(const std::wstring& wsPath);

    /// Bitmaps and grey maps are not read; these only complain of a null `fp`.
    void PlainPBM(std::FILE* fp);
    void PlainPGM(std::FILE* fp);
    /// False for a null `fp` and when the file ends before the rows do.
    bool PlainPPM(std::FILE* fp);

    static bool IsEqual(PIXELRGB_PMM c1, PIXELRGB_PMM c2) {
        return c1.red == c2.red && c1.green == c2.green && c1.blue == c2.blue;
    }

private:
    std::int64_t pixelCount() const { return std::int64_t{m_header.nWidth} * m_header.nHeight; }
    bool holdsWholePixmap(const std::wstring& path) const;

    std::vector<PIXELRGB_PMM*> m_ppPixels;  ///< The rows from the top; none when they are empty.
    PPMHEADER m_header;
    bool m_bHasSize = false;  ///< Whether the width and the height are numbers, and not negative.
};
