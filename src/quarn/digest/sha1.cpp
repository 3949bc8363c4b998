/*
 * Implements SHA-1 as init, update and final steps on a context that the caller provides. Update
 * counts the bits and passes full 64-byte blocks to the compression, which adds its result to five
 * state words. Final pads the rest, compresses it and writes the state out big-endian.
 */
#include <bit>

#include "quarn/digest/blocks.h"
#include "quarn/digest/shacore.h"
#include "quarn/text/bytes.h"

namespace quarn {
namespace {

using std::uint32_t;

/// The function and the constant of each of the four rounds.
constexpr uint32_t mix(int round, uint32_t b, uint32_t c, uint32_t d) {
    switch (round) {
        case 0: return (d ^ (b & (c ^ d))) + 0x5A827999;
        case 1: return (b ^ c ^ d) + 0x6ED9EBA1;
        case 2: return ((b & c) | (d & (b | c))) + 0x8F1BBCDC;
        default: return (b ^ c ^ d) + 0xCA62C1D6;
    }
}

void compress(uint32_t (&state)[5], const unsigned char* block) {
    uint32_t words[16];
    auto [a, b, c, d, e] = state;
#pragma GCC unroll 80
    for (int step = 0; step < 80; ++step) {
        const auto before = [&](int distance) { return words[(step - distance) % 16]; };
        // Sixteen words serve as a ring for all 80 steps. Step 20 reads slots 1, 12, 6 and 4, then
        // overwrites slot 4, the oldest, which no later step needs.
        words[step % 16] = step < 16 ? loadBigEndian<uint32_t>(block + 4 * step)
                                     : std::rotl(before(3) ^ before(8) ^ before(14) ^ before(16), 1);
        const uint32_t sum = std::rotl(a, 5) + mix(step / 20, b, c, d) + e + words[step % 16];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = sum;
    }
    const uint32_t result[] = {a, b, c, d, e};
    for (int at = 0; at < 5; ++at) state[at] += result[at];
}

auto compressor(Sha1Context* context) {
    return [context](const unsigned char* block) { compress(context->state, block); };
}

}  // namespace

void sha1Init(Sha1Context* context) {
    *context = {0, 0, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, 0, {}};
}

void sha1Update(Sha1Context* context, const void* data, unsigned int length) {
    detail::countBits(context->bitsHigh, context->bitsLow, std::uint64_t{length} * 8);
    context->used = detail::absorb(context->block, context->used, data, length, compressor(context));
}

void sha1Final(Sha1Context* context, void* digest) {
    // Runs even for a null `digest`, so the waiting bytes are wiped in that case too.
    detail::finishSha(*context, 0x80, compressor(context));
    if (digest) detail::storeShaDigest(context->state, 20, digest);
}

}  // namespace quarn
