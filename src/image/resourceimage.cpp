// The resource image of picture type 3: a header block, an index block, and the BMP file filled up to whole blocks.
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "apiwrap/apiwrap.h"
#include "image/dealpic.h"
#include "platform/file.h"
#include "quarn/text/print.h"

namespace {

constexpr std::size_t BLOCK_SIZE = 512;

static_assert(std::endian::native == std::endian::little, "the records are written as they lie in memory");

struct resource_ptn_header {
    char magic[4] = {'R', 'S', 'C', 'E'};
    std::uint16_t ptn_version = 0;
    std::uint16_t table_version = 0;
    std::uint8_t header_blocks = 1;
    std::uint8_t table_offset = header_blocks;
    std::uint8_t entry_blocks = 1;
    std::uint8_t reserved = 0;
    std::uint32_t entry_count = 1;
};
static_assert(sizeof(resource_ptn_header) == 16);

struct index_tbl_entry {
    char tag[4] = {'E', 'N', 'T', 'R'};
    char path[256] = "logo.bmp";
    std::uint32_t content_offset = 0;  ///< In blocks.
    std::uint32_t content_size = 0;    ///< In bytes.
};
static_assert(sizeof(index_tbl_entry) == 268);

/// Writes `size` bytes and zeros up to a whole block. Returns the number of bytes written.
std::size_t writeBlock(const void* data, std::size_t size, std::FILE* out) {
    std::array<char, BLOCK_SIZE> block{};
    std::memcpy(block.data(), data, size);
    return std::fwrite(block.data(), 1, block.size(), out);
}

void printShortWrite(std::size_t written) {
    quarn::print("error : FX:generateBinFile : write bytes less than BLOCK_SIZE ,write bytes = %d\n", written);
}

/// `written` holds the byte count of the last block written.
bool copyContent(std::FILE* in, std::FILE* out, std::size_t& written) {
    char piece[BLOCK_SIZE];
    while (const std::size_t count = std::fread(piece, 1, sizeof piece, in)) {
        written = writeBlock(piece, count, out);
        if (written < BLOCK_SIZE) {
            printShortWrite(written);
            return false;
        }
    }
    return !std::ferror(in);
}

}  // namespace

int CDealPic::generateBinFileFXQ(std::wstring bmpFilePath, std::wstring objFilePath) {
    unsigned long size = 0;
    if (objFilePath.empty() || ApiWrap::GetFileSize(bmpFilePath.c_str(), &size) != 0) return 0;
    const resource_ptn_header header;
    const index_tbl_entry entry{.content_offset = header.header_blocks + header.entry_blocks * header.entry_count,
                                .content_size = static_cast<std::uint32_t>(size)};

    const platform::Stream in = platform::openStream(bmpFilePath, {.read = true});
    if (!in || platform::isSameFile(bmpFilePath, objFilePath)) return 0;
    std::vector<char> buffer(128 * BLOCK_SIZE);
    platform::Stream out = platform::openStream(objFilePath, {.write = true, .replace = true});
    if (!out) return 0;
    std::setvbuf(out.get(), buffer.data(), _IOFBF, buffer.size());

    if (writeBlock(&header, sizeof header, out.get()) < BLOCK_SIZE) return 0;
    std::size_t written = writeBlock(&entry, sizeof entry, out.get());
    if (written < BLOCK_SIZE || !copyContent(in.get(), out.get(), written)) return 0;
    // A resource image smaller than the buffer reaches the file only here.
    if (std::fclose(out.release()) != 0) {
        printShortWrite(written);
        return 0;
    }
    return 1;
}
