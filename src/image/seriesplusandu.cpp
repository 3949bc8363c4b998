#include "image/seriesplusandu.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include "platform/file.h"
#include "quarn/file/read.h"
#include "quarn/text/numbers.h"
#include "quarn/text/print.h"

namespace {

constexpr int kMaxHeaderLength = 4096;
constexpr int kFirstColourCode = 32;
constexpr int kMaxSample = 255;

static_assert(std::endian::native == std::endian::little, "the record is written as it lies in memory");

struct FileStart {
    LOGOBINHEADER header;
    std::int32_t width, height, colours;
};
static_assert(sizeof(FileStart) == 20);

constexpr std::int64_t kMaxPixels = UINT32_MAX - sizeof(FileStart) - MAX_LOGO_COLOR * sizeof(PIXELRGB_PMM);

template <class... Arguments>
void printLine(const std::string& pattern, const Arguments&... arguments) {
    quarn::print(pattern + '\n', arguments...);
    std::fflush(stdout);
}

/// The white space between the tokens of a header: blanks, tabs, carriage returns and line feeds.
constexpr std::string_view kWhiteSpace = " \t\r\n";

/// The token that begins after any white space at `at`; `at` is left behind it.
std::string_view nextToken(std::string_view text, std::size_t& at) {
    const std::size_t begin = std::min(text.find_first_not_of(kWhiteSpace, at), text.size());
    at = std::min(text.find_first_of(kWhiteSpace, begin), text.size());
    return text.substr(begin, at - begin);
}

std::optional<int> numberIn(std::string_view token) {
    const std::optional<int> number = quarn::scanInt(token);
    return token.empty() ? number : std::nullopt;
}

/// The colours in the order in which they come, with a hash table over them.
class Palette {
public:
    Palette() { m_slots.fill(kNoRoom); }

    /// The index that stands for a colour that came too late.
    static constexpr int kNoRoom = MAX_LOGO_COLOR;

    /// Adds a new colour while there is room.
    int indexOf(PIXELRGB_PMM colour) {
        const std::uint32_t key = colour.red << 16 | colour.green << 8 | colour.blue;
        std::size_t slot = key * 0x9E3779B1u >> (32 - kSlotBits);
        for (; m_slots[slot] != kNoRoom; slot = (slot + 1) % m_slots.size()) {
            if (CSeriesPlusAndU::IsEqual(m_colours[m_slots[slot]], colour)) return m_slots[slot];
        }
        if (m_count == MAX_LOGO_COLOR) return kNoRoom;
        m_colours[m_count] = colour;
        return m_slots[slot] = m_count++;
    }

    std::span<const PIXELRGB_PMM> colours() const { return std::span(m_colours).first(m_count); }

private:
    static constexpr int kSlotBits = 14;

    std::array<PIXELRGB_PMM, MAX_LOGO_COLOR> m_colours{};
    std::array<std::uint8_t, 1 << kSlotBits> m_slots;
    std::uint8_t m_count = 0;
};

/// Writes one byte for each pixel. False when a colour found no room; its code wraps round to 0.
bool encodeRow(std::span<const PIXELRGB_PMM> row, Palette& palette, std::uint8_t* codes) {
    bool complete = true;
    for (const PIXELRGB_PMM colour : row) {
        const int index = palette.indexOf(colour);
        complete &= index != Palette::kNoRoom;
        *codes++ = static_cast<std::uint8_t>(index + kFirstColourCode);
    }
    return complete;
}

}  // namespace

bool CSeriesPlusAndU::GenerateBinFile(std::wstring ppmFilePath, std::wstring objFilePath) {
    if (ppmFilePath.empty() || objFilePath.empty()) return false;
    if (!ReadHeader(ppmFilePath) || !holdsWholePixmap(ppmFilePath)) return false;

    bool written = false;
    try {
        const auto pixels = std::make_unique_for_overwrite<PIXELRGB_PMM[]>(pixelCount());
        for (std::int64_t at = 0; at < pixelCount(); at += m_header.nWidth) m_ppPixels.push_back(&pixels[at]);
        written = ReadData_Binary(ppmFilePath) && WriteData_Bin(objFilePath);
    } catch (const std::bad_alloc&) {
        written = false;
    }
    m_ppPixels.clear();
    return written;
}

bool CSeriesPlusAndU::holdsWholePixmap(const std::wstring& path) const {
    // The maximum is above 0; no number there is most likely a comment, after which the pixels would be misplaced.
    // Above 255, a sample takes two bytes, and the pixels would be read as one byte each.
    if (m_header.sMagic != "P6" || !m_bHasSize || m_header.nMaxVal <= 0 || m_header.nMaxVal > kMaxSample) return false;
    if (pixelCount() > kMaxPixels) return false;
    const auto status = platform::fileStatus(path);
    return status && status->st_size >= m_header.nHeaderLen + pixelCount() * std::int64_t{sizeof(PIXELRGB_PMM)};
}

bool CSeriesPlusAndU::ReadHeader(const std::wstring& wsPath) {
    std::string start;
    if (quarn::readFilePart(wsPath, 0, SEEK_SET, kMaxHeaderLength, start) != 0) start.clear();
    std::size_t end = 0;
    const std::string_view kind = nextToken(start, end), width = nextToken(start, end), height = nextToken(start, end),
                           maximum = nextToken(start, end);

    m_header.sMagic = kind;
    m_header.nWidth = numberIn(width).value_or(0);
    m_header.nHeight = numberIn(height).value_or(0);
    m_header.nMaxVal = numberIn(maximum).value_or(0);
    m_bHasSize = numberIn(width) >= 0 && numberIn(height) >= 0;
    if (kind.size() != 2 || kind < "P1" || kind > "P6") return false;
    // A token that reaches the end of a full read may go on beyond it, and its length would then be short.
    if (start.size() == kMaxHeaderLength && end == start.size()) return false;

    m_header.bBinary = kind >= "P4";
    // The pixels of the binary kinds follow the one byte of white space that ends the last token. The text kinds are
    // taken to have a blank and three line ends of two bytes each.
    const std::size_t textLength = kind.size() + width.size() + height.size() + maximum.size() + 1 + 3 * 2;
    m_header.nHeaderLen = static_cast<int>(m_header.bBinary ? end + 1 : textLength);
    return true;
}

bool CSeriesPlusAndU::ReadData_Binary(const std::wstring& wsPath) {
    const platform::Stream file = platform::openStream(wsPath, {.read = true});
    printLine("%d", m_header.nHeaderLen);
    if (file && std::fseek(file.get(), m_header.nHeaderLen, SEEK_SET) != 0) return false;
    if (m_header.sMagic == "P4") PlainPBM(file.get());
    if (m_header.sMagic == "P5") PlainPGM(file.get());
    return m_header.sMagic == "P6" && PlainPPM(file.get());
}

void CSeriesPlusAndU::PlainPBM(std::FILE* fp) { PlainPGM(fp); }

void CSeriesPlusAndU::PlainPGM(std::FILE* fp) {
    if (!fp) printLine("error(KM_u::PalinPgm) : fp is null !");
}

bool CSeriesPlusAndU::PlainPPM(std::FILE* fp) {
    const std::size_t width = m_header.nWidth;
    return fp && std::ranges::all_of(
                     m_ppPixels, [&](PIXELRGB_PMM* row) { return std::fread(row, sizeof *row, width, fp) == width; });
}

bool CSeriesPlusAndU::WriteData_Bin(const std::wstring& wsPath) {
    printLine("nRow = %d", m_header.nHeight);
    printLine("nColumn = %d", m_header.nWidth);
    if (std::ssize(m_ppPixels) * m_header.nWidth != pixelCount()) return false;

    const std::size_t width = m_header.nWidth;
    Palette palette;
    std::vector<std::uint8_t> codes(pixelCount());
    for (std::size_t y = 0; y < m_ppPixels.size(); ++y) {
        if (encodeRow({m_ppPixels[y], width}, palette, &codes[y * width])) continue;
        printLine("warning(KM_u::WriteData_Bin) : Image has more than MAX_LOGO_COLOR colors");
    }

    const std::span colours = palette.colours();
    const FileStart start{
        .header = {.nFileLen = static_cast<std::uint32_t>(sizeof start + colours.size_bytes() + codes.size())},
        .width = m_header.nWidth,
        .height = m_header.nHeight,
        .colours = static_cast<std::int32_t>(colours.size())};
    platform::Descriptor file = platform::openFile(wsPath, {.write = true, .replace = true});
    return file && platform::writeAll(file.get(), &start, sizeof start) &&
           platform::writeAll(file.get(), colours.data(), colours.size_bytes()) &&
           platform::writeAll(file.get(), codes.data(), codes.size()) && file.close();
}
