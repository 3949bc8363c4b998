// The SHA digests (FIPS 180-4) step by step. For whole messages see sha.h.
#pragma once

#include <cstdint>

namespace quarn {

struct Sha1Context {
    std::uint32_t bitsLow, bitsHigh;
    std::uint32_t state[5];
    std::uint32_t used;  ///< The bytes that wait in `block`.
    unsigned char block[64];
};

void sha1Init(Sha1Context* context);
void sha1Update(Sha1Context* context, const void* data, unsigned int length);
/// Writes 20 bytes, unless `digest` is null.
void sha1Final(Sha1Context* context, void* digest);

/// What the SHA-2 functions return. From `kShaInputTooLong` on, a context keeps the code until its next init.
enum ShaResult : int {
    kShaSuccess = 0,
    kShaNull = 1,
    kShaInputTooLong = 2,
    kShaStateError = 3,  ///< More input after the message has ended.
    kShaBadParam = 4,    ///< More than 7 final bits.
};

template <class Word>
struct Sha2Context {
    Word state[8];
    Word bitsHigh, bitsLow;
    std::int16_t used;  ///< The bytes that wait in `block`.
    unsigned char block[16 * sizeof(Word)];
    int computed;
    int corrupted;  ///< A `ShaResult`.
};
using Sha224Context = Sha2Context<std::uint32_t>;
using Sha256Context = Sha2Context<std::uint32_t>;
using Sha384Context = Sha2Context<std::uint64_t>;
using Sha512Context = Sha2Context<std::uint64_t>;

// `FinalBits` ends the message with the top `count` bits of `bits`. An update or final bits of length 0 do nothing.
// `Final` may be repeated, and gives the same digest.

int sha224Init(Sha224Context* context);
int sha224Update(Sha224Context* context, const void* data, unsigned int length);
int sha224FinalBits(Sha224Context* context, std::uint8_t bits, unsigned int count);
int sha224Final(Sha224Context* context, void* digest);

int sha256Init(Sha256Context* context);
int sha256Update(Sha256Context* context, const void* data, unsigned int length);
int sha256FinalBits(Sha256Context* context, std::uint8_t bits, unsigned int count);
int sha256Final(Sha256Context* context, void* digest);

int sha384Init(Sha384Context* context);
int sha384Update(Sha384Context* context, const void* data, unsigned int length);
int sha384FinalBits(Sha384Context* context, std::uint8_t bits, unsigned int count);
int sha384Final(Sha384Context* context, void* digest);

int sha512Init(Sha512Context* context);
int sha512Update(Sha512Context* context, const void* data, unsigned int length);
int sha512FinalBits(Sha512Context* context, std::uint8_t bits, unsigned int count);
int sha512Final(Sha512Context* context, void* digest);

}  // namespace quarn
