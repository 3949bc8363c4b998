#include "quarn/secure/aesrounds.h"

#include <bit>

#include "quarn/text/bytes.h"

namespace quarn::detail {
namespace {

using std::uint32_t;
using std::uint8_t;

using Box = std::array<uint8_t, 256>;
using State = std::array<uint32_t, 4>;

/// The product in AES's field of 256 elements.
constexpr uint8_t multiply(uint8_t value, uint8_t factor) {
    uint8_t product = 0;
    for (; factor != 0; factor >>= 1, value = value << 1 ^ (value & 0x80 ? 0x1B : 0)) {
        if (factor & 1) product ^= value;
    }
    return product;
}

constexpr Box kSBox = [] {
    // The powers of 3 run through all elements but 0, and those of its inverse through their inverses.
    constexpr uint8_t kGenerator = 3, kInverseGenerator = 0xF6, kOffset = 0x63;
    Box box{kOffset};
    uint8_t value = 1, inverse = 1;
    do {
        box[value] = kOffset;
        for (int turn = 0; turn <= 4; ++turn) box[value] ^= std::rotl(inverse, turn);
        value = multiply(value, kGenerator);
        inverse = multiply(inverse, kInverseGenerator);
    } while (value != 1);
    return box;
}();

constexpr Box kInverseSBox = [] {
    Box box{};
    for (int byte = 0; byte < 256; ++byte) box[kSBox[byte]] = byte;
    return box;
}();

struct Direction {
    Box box;
    /// What a byte of each row adds to its column through SubBytes and MixColumns.
    std::array<std::array<uint32_t, 256>, 4> mixed;
    /// ShiftRows takes row n from `n * shift` columns further on.
    int shift;
};

constexpr Direction makeDirection(const Box& box, const std::array<uint8_t, 4>& firstMixColumn, int shift) {
    Direction direction{box, {}, shift};
    for (int byte = 0; byte < 256; ++byte) {
        uint32_t column = 0;
        for (int row = 0; row < 4; ++row) column |= uint32_t{multiply(box[byte], firstMixColumn[row])} << 8 * row;
        for (int row = 0; row < 4; ++row) direction.mixed[row][byte] = std::rotl(column, 8 * row);
    }
    return direction;
}

constexpr Direction kForward = makeDirection(kSBox, {2, 1, 1, 3}, 1);
constexpr Direction kInverse = makeDirection(kInverseSBox, {14, 9, 13, 11}, 3);

constexpr uint8_t byteOf(uint32_t column, int row) { return static_cast<uint8_t>(column >> 8 * row); }

constexpr uint32_t subWord(uint32_t word) {
    uint32_t result = 0;
    for (int row = 0; row < 4; ++row) result |= uint32_t{kSBox[byteOf(word, row)]} << 8 * row;
    return result;
}

constexpr uint32_t inverseMixColumn(uint32_t column) {
    uint32_t result = 0;
    for (int row = 0; row < 4; ++row) result ^= kInverse.mixed[row][kSBox[byteOf(column, row)]];
    return result;
}

template <const Direction& kDirection, bool kLast>
inline State round(const State& state, const uint32_t* key) {
    State next;
#pragma GCC unroll 4
    for (int column = 0; column < 4; ++column) {
        next[column] = key[column];
#pragma GCC unroll 4
        for (int row = 0; row < 4; ++row) {
            const uint8_t byte = byteOf(state[(column + row * kDirection.shift) % 4], row);
            next[column] ^= kLast ? uint32_t{kDirection.box[byte]} << 8 * row : kDirection.mixed[row][byte];
        }
    }
    return next;
}

template <const Direction& kDirection>
AesBlock runRounds(const AesBlock& block, const uint32_t* keys, int rounds) {
    static_assert(std::endian::native == std::endian::little, "a block and a state are the same bytes");
    auto state = std::bit_cast<State>(block);
    for (int column = 0; column < 4; ++column) state[column] ^= keys[column];
    for (int number = 1; number < rounds; ++number) state = round<kDirection, false>(state, keys + 4 * number);
    return std::bit_cast<AesBlock>(round<kDirection, true>(state, keys + 4 * rounds));
}

}  // namespace

void expandAesKey(const void* key, int rounds, uint32_t* encryptKeys, uint32_t* decryptKeys) {
    const int keyWords = rounds - 6, words = 4 * (rounds + 1);
    for (int at = 0; at < keyWords; ++at) {
        encryptKeys[at] = loadLittleEndian<uint32_t>(static_cast<const char*>(key) + 4 * at);
    }
    uint8_t roundConstant = 1;
    for (int at = keyWords; at < words; ++at) {
        uint32_t word = encryptKeys[at - 1];
        if (at % keyWords == 0) {
            word = subWord(std::rotr(word, 8)) ^ roundConstant;
            roundConstant = multiply(roundConstant, 2);
        } else if (keyWords == 8 && at % keyWords == 4) {
            word = subWord(word);
        }
        encryptKeys[at] = encryptKeys[at - keyWords] ^ word;
    }

    for (int at = 0; at < words; ++at) {
        const int number = at / 4;
        const uint32_t word = encryptKeys[4 * (rounds - number) + at % 4];
        decryptKeys[at] = number == 0 || number == rounds ? word : inverseMixColumn(word);
    }
}

AesBlock aesEncryptBlock(const AesBlock& block, const uint32_t* keys, int rounds) {
    return runRounds<kForward>(block, keys, rounds);
}

AesBlock aesDecryptBlock(const AesBlock& block, const uint32_t* keys, int rounds) {
    return runRounds<kInverse>(block, keys, rounds);
}

}  // namespace quarn::detail
