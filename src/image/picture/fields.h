// Reading the structure of a picture file that may be cut or corrupt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarn/text/bytes.h"

namespace image {

enum class ByteOrder { Little, Big };

/// The number at `offset`, or 0 when `bytes` end before it does.
template <class Word>
Word numberAt(std::string_view bytes, std::size_t offset, ByteOrder order) {
    if (offset + sizeof(Word) > bytes.size()) return 0;
    return order == ByteOrder::Big ? quarn::loadBigEndian<Word>(&bytes[offset])
                                   : quarn::loadLittleEndian<Word>(&bytes[offset]);
}

enum class TiffTag {
    Photometric = 262,
    Orientation = 274,
    PlanarConfiguration = 284,
    SubDirectories = 330,
    ExtraSamples = 338,
};

/// The first 16 bits of a field in the first directory of a TIFF file or of EXIF data. None for other bytes.
inline std::optional<int> tiffField(std::string_view tiff, TiffTag tag) {
    using namespace std::string_view_literals;
    constexpr std::size_t kEntrySize = 12, kValueOffset = 8;
    if (!tiff.starts_with("MM\0*"sv) && !tiff.starts_with("II*\0"sv)) return std::nullopt;
    const ByteOrder order = tiff.starts_with("MM") ? ByteOrder::Big : ByteOrder::Little;

    const std::size_t directory = numberAt<std::uint32_t>(tiff, 4, order);
    const std::size_t count = numberAt<std::uint16_t>(tiff, directory, order);
    for (std::size_t index = 0; index < count; ++index) {
        const std::size_t entry = directory + 2 + index * kEntrySize;
        if (numberAt<std::uint16_t>(tiff, entry, order) != static_cast<int>(tag)) continue;
        return numberAt<std::uint16_t>(tiff, entry + kValueOffset, order);
    }
    return std::nullopt;
}

/// Walks the chunks of a PNG or MNG file.
class PngChunks {
public:
    struct Chunk {
        std::string_view type, data;
        std::string_view checked;  ///< The type and the data, which `crc` covers.
        std::uint32_t crc;
        std::string_view whole;
    };

    static constexpr std::size_t kSignatureSize = 8;

    explicit PngChunks(std::string_view file) : m_file(file) {}

    /// None at the end of the file, and for a chunk that runs past it.
    std::optional<Chunk> next() {
        const std::size_t length = numberAt<std::uint32_t>(m_file, m_at, ByteOrder::Big);
        const std::size_t typeAt = m_at + kField, crcAt = typeAt + kField + length;
        if (crcAt + kField > m_file.size()) return std::nullopt;
        const std::string_view whole = m_file.substr(m_at, crcAt + kField - m_at);
        m_at += whole.size();
        const std::string_view checked = m_file.substr(typeAt, kField + length);
        return Chunk{checked.substr(0, kField), checked.substr(kField), checked,
                     numberAt<std::uint32_t>(m_file, crcAt, ByteOrder::Big), whole};
    }

private:
    static constexpr std::size_t kField = 4;

    std::string_view m_file;
    std::size_t m_at = kSignatureSize;
};

}  // namespace image
