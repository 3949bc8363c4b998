// The key schedule and the rounds of AES. Not part of the public interface.
//
// A round key is four words, one for each column of the state, with row 0 in the low byte.
#pragma once

#include <array>
#include <cstdint>

namespace quarn::detail {

using AesBlock = std::array<unsigned char, 16>;

/// Fills both schedules, `4 * (rounds + 1)` words each, from a key of `4 * (rounds - 6)` bytes.
void expandAesKey(const void* key, int rounds, std::uint32_t* encryptKeys, std::uint32_t* decryptKeys);

AesBlock aesEncryptBlock(const AesBlock& block, const std::uint32_t* keys, int rounds);
AesBlock aesDecryptBlock(const AesBlock& block, const std::uint32_t* keys, int rounds);

}  // namespace quarn::detail
