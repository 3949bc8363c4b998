/*
 * Computes Adler-32, three CRCs, an XOR byte and a folded check byte. The CRC tables are built at
 * compile time, and the functions keep no state between calls: the caller carries the running
 * value from one piece to the next. The Adler and CRC updates view their input through one helper
 * that turns null data or a length below 1 into no bytes. The CRC-16 and CRC-64 `Sum` forms are a
 * single update from 0.
 */
#include "quarn/digest/checksum.h"

#include <algorithm>
#include <array>
#include <functional>
#include <numeric>
#include <span>
#include <string_view>

#include "quarn/text/bytes.h"

namespace quarn {
namespace {

using std::uint16_t;
using std::uint32_t;
using std::uint64_t;

using Bytes = std::span<const unsigned char>;

Bytes bytesAt(const void* data, long long length) {
    return data && length > 0 ? Bytes(static_cast<const unsigned char*>(data), length) : Bytes();
}

/// For a CRC that takes the least significant bit first; `polynomial` has its bits in that order, too.
template <class Word>
constexpr std::array<Word, 256> reflectedTable(Word polynomial) {
    std::array<Word, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        Word crc = byte;
        // The bit that leaves at the bottom decides whether the polynomial is folded in.
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? polynomial : 0);
        table[byte] = crc;
    }
    return table;
}

template <class Word>
constexpr Word reflectedStep(const std::array<Word, 256>& table, Word crc, unsigned char byte) {
    // The lowest byte of the CRC meets the new byte and picks the entry, while the other bytes
    // move down.
    return table[(crc ^ byte) & 0xFF] ^ crc >> 8;
}

constexpr auto kCrc16Table = [] {
    std::array<uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        uint16_t crc = byte << 8;
        // Here the top bit leaves first, hence the test on 0x8000; narrowing to 16 bits drops what
        // the shift pushes out.
        for (int bit = 0; bit < 8; ++bit) crc = crc << 1 ^ (crc & 0x8000 ? 0x1021 : 0);
        table[byte] = crc;
    }
    return table;
}();

/// Table n has the CRC of each byte with n zero bytes behind it, so that eight bytes are taken side by side.
constexpr auto kCrc32Tables = [] {
    std::array<std::array<uint32_t, 256>, 8> tables{reflectedTable<uint32_t>(0xEDB88320)};
    for (std::size_t zeros = 1; zeros < tables.size(); ++zeros) {
        for (int byte = 0; byte < 256; ++byte) {
            tables[zeros][byte] = reflectedStep(tables[0], tables[zeros - 1][byte], 0);
        }
    }
    return tables;
}();

constexpr auto kCrc64Table = reflectedTable<uint64_t>(0x95AC9329AC4BC9B5);

int xorInto(std::string_view data, char* pCheck) {
    if (data.empty() || !pCheck) return -1;
    *pCheck = std::accumulate(data.begin(), data.end(), '\0', std::bit_xor<char>());
    return 0;
}

}  // namespace

uint32_t adler32Update(uint32_t adler, const void* data, int length) {
    constexpr uint32_t kModulus = 65521;
    constexpr std::size_t kRun = 4096;  // Too few bytes to overflow the sums.
    if (!data || length < 0) return UINT32_MAX;
    uint32_t low = adler & 0xFFFF, high = adler >> 16;
    for (Bytes rest = bytesAt(data, length); !rest.empty();) {
        const Bytes run = rest.first(std::min(rest.size(), kRun));
        for (const unsigned char byte : run) {
            // From reduced sums, 4096 bytes of 0xFF bring `high` to about 2.41 billion, which
            // still fits in 32 bits, so the remainders can wait until the run ends.
            low += byte;
            high += low;
        }
        low %= kModulus;
        high %= kModulus;
        rest = rest.subspan(run.size());
    }
    return high << 16 | low;
}

uint16_t crc16Update(uint16_t crc, const void* data, unsigned int length) {
    for (const unsigned char byte : bytesAt(data, length)) crc = crc << 8 ^ kCrc16Table[crc >> 8 ^ byte];
    return crc;
}

uint16_t crc16Sum(const void* data, unsigned int length) { return crc16Update(0, data, length); }

uint32_t crc32Update(uint32_t crc, const void* data, int length) {
    Bytes rest = bytesAt(data, length);
    // Undoes the inversion at the end of the previous call, so that pieces chain. A start of 0
    // becomes all ones.
    crc = ~crc;
    for (; rest.size() >= 8; rest = rest.subspan(8)) {
        // The CRC overlaps the first four of the eight bytes. The first byte has seven behind it
        // and so takes table 7; the last takes table 0.
        const uint64_t word = loadLittleEndian<uint64_t>(rest.data()) ^ crc;
        crc = 0;
#pragma GCC unroll 8
        for (int at = 0; at < 8; ++at) crc ^= kCrc32Tables[7 - at][word >> 8 * at & 0xFF];
    }
    for (const unsigned char byte : rest) crc = reflectedStep(kCrc32Tables[0], crc, byte);
    return ~crc;
}

uint32_t crc32Sum(const void* data, int length) { return data ? crc32Update(0, data, length) : UINT32_MAX; }

uint64_t crc64Update(uint64_t crc, const void* data, unsigned int length) {
    for (const unsigned char byte : bytesAt(data, length)) crc = reflectedStep(kCrc64Table, crc, byte);
    return crc;
}

uint64_t crc64Sum(const void* data, unsigned int length) { return crc64Update(0, data, length); }

int xorCheckByte(const char* data, int length, char* pCheck) { return xorInto(viewOf(data, length), pCheck); }

int xorCheckByte(const std::string& data, char* pCheck) { return xorInto(data, pCheck); }

uint64_t appendCheckByte(uint64_t value) {
    const auto millions = static_cast<uint32_t>(value / 1'000'000);
    const auto rest = static_cast<uint32_t>(value % 1'000'000);
    // A remainder of 0 cannot divide, so the quotient stands alone. For 1,000,000,000 that is
    // 1000, or 0x3E8, which folds to 0xE8 + 3 = 0xEB. The folds are loops because a sum can again
    // exceed its width.
    uint32_t check = rest == 0 ? millions : millions / rest + millions % rest;
    while (check > 0xFFFF) check = (check & 0xFFFF) + (check >> 16);
    while (check > 0xFF) check = (check & 0xFF) + (check >> 8);
    return value << 8 | check;
}

}  // namespace quarn
