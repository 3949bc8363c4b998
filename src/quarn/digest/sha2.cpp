/*
 * Implements SHA-224, SHA-256, SHA-384 and SHA-512 with one set of templates over the word type;
 * the public functions pick the initial values and the digest size. A context is initialised,
 * takes updates, may take a last few bits, and is finished by those bits or by the first request
 * for the digest. Two fields guard this order: `computed` marks a finished message, and
 * `corrupted` keeps the first recorded error, which later non-empty updates and digest requests
 * return.
 */
#include <bit>

#include "quarn/digest/blocks.h"
#include "quarn/digest/shaconstants.h"
#include "quarn/digest/shacore.h"
#include "quarn/text/bytes.h"

namespace quarn {
namespace {

/// All that tells SHA-256 from SHA-512, beside the size of a word.
struct Shape {
    int rounds;
    int sum0[3], sum1[3];      ///< Three rotations.
    int sigma0[3], sigma1[3];  ///< Two rotations and a shift.
};
template <class Word>
constexpr Shape kShape = sizeof(Word) == 4 ? Shape{64, {2, 13, 22}, {6, 11, 25}, {7, 18, 3}, {17, 19, 10}}
                                           : Shape{80, {28, 34, 39}, {14, 18, 41}, {1, 8, 7}, {19, 61, 6}};

template <class Word>
constexpr Word sum(Word word, const int (&by)[3]) {
    return std::rotr(word, by[0]) ^ std::rotr(word, by[1]) ^ std::rotr(word, by[2]);
}

template <class Word>
constexpr Word sigma(Word word, const int (&by)[3]) {
    return std::rotr(word, by[0]) ^ std::rotr(word, by[1]) ^ (word >> by[2]);
}

template <class Word>
void compress(Word (&state)[8], const unsigned char* block) {
    constexpr const Shape& shape = kShape<Word>;
    Word words[shape.rounds];
    for (int at = 0; at < 16; ++at) words[at] = loadBigEndian<Word>(block + at * sizeof(Word));
    // Each further word needs those 2, 7, 15 and 16 places back, so the schedule has to grow in
    // ascending order.
    for (int at = 16; at < shape.rounds; ++at) {
        words[at] =
            sigma(words[at - 2], shape.sigma1) + words[at - 7] + sigma(words[at - 15], shape.sigma0) + words[at - 16];
    }

    auto [a, b, c, d, e, f, g, h] = state;
#pragma GCC unroll 8
    for (int round = 0; round < shape.rounds; ++round) {
        // A 32-bit word shifts by 64 - 32 = 32 and takes the upper half of the shared 64-bit
        // constant; a 64-bit word shifts by 0 and takes it whole.
        const auto constant = static_cast<Word>(detail::kShaRoundConstants[round] >> (64 - 8 * sizeof(Word)));
        // The term with `e` takes the bits of `f` where `e` is set and those of `g` elsewhere.
        const Word first = h + sum(e, shape.sum1) + (g ^ (e & (f ^ g))) + constant + words[round];
        // The term with `a`, `b` and `c` gives each bit the value that at least two of them have.
        const Word second = sum(a, shape.sum0) + ((a & b) | (c & (a | b)));
        // Goes from `h` back to `a`, so that each value is handed on before it is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + first;
        d = c;
        c = b;
        b = a;
        a = first + second;
    }
    const Word result[] = {a, b, c, d, e, f, g, h};
    for (int at = 0; at < 8; ++at) state[at] += result[at];
}

template <class Word>
auto compressor(Sha2Context<Word>* context) {
    return [context](const unsigned char* block) { compress(context->state, block); };
}

/// The state starts as eight of the initial values from `first` on, each without its low `shift` bits.
template <class Word>
int init(Sha2Context<Word>* context, int first, int shift) {
    if (!context) return kShaNull;
    *context = {};
    // For 32-bit words the cast keeps the low half of what the shift leaves. SHA-224 thus starts
    // from the low halves of entries 8 to 15, which SHA-384 takes whole, and SHA-256 from the high
    // halves of entries 0 to 7, which SHA-512 takes whole.
    for (Word& word : context->state) word = static_cast<Word>(detail::kShaInitialValues[first++] >> shift);
    return kShaSuccess;
}

/// Counts further bits of the message, if it can take them.
template <class Word>
int admit(Sha2Context<Word>* context, std::uint64_t bits) {
    if (context->corrupted) return context->corrupted;
    if (context->computed) return context->corrupted = kShaStateError;
    // The count has already changed here, but the recorded error bars the context until it is
    // initialised again.
    if (!detail::countBits(context->bitsHigh, context->bitsLow, bits)) return context->corrupted = kShaInputTooLong;
    return kShaSuccess;
}

template <class Word>
int update(Sha2Context<Word>* context, const void* data, unsigned length) {
    if (!context) return kShaNull;
    // An empty piece succeeds even with null data or after an error, and leaves the context as it
    // is.
    if (length == 0) return kShaSuccess;
    if (!data) return kShaNull;
    // Comes before `absorb`, so that a refused piece reaches neither block nor state.
    if (const int refusal = admit(context, std::uint64_t{length} * 8)) return refusal;
    context->used = detail::absorb(context->block, context->used, data, length, compressor(context));
    return kShaSuccess;
}

template <class Word>
void finish(Sha2Context<Word>* context, unsigned char mark) {
    detail::finishSha(*context, mark, compressor(context));
    context->computed = true;
}

template <class Word>
int finalBits(Sha2Context<Word>* context, std::uint8_t bits, unsigned count) {
    if (!context) return kShaNull;
    if (count == 0) return kShaSuccess;
    if (const int refusal = admit(context, count)) return refusal;
    // Only 1 to 7 bits leave room for the mark in the same byte; a larger count spoils the context
    // until the next init.
    if (count > 7) return context->corrupted = kShaBadParam;
    // Keeps the top `count` bits and sets the mark right behind them: 0xB6 with 3 bits gives 0xA0
    // | 0x10 = 0xB0.
    finish(context, (bits & ~(0xFF >> count)) | 0x80 >> count);
    return kShaSuccess;
}

template <class Word>
int takeDigest(Sha2Context<Word>* context, void* digest, std::size_t size) {
    if (!context || !digest) return kShaNull;
    if (context->corrupted) return context->corrupted;
    // The padding happens once; a second request skips it and stores the same digest again.
    if (!context->computed) finish(context, 0x80);
    // A shorter digest is the front of the state: 28 bytes are seven of the eight 32-bit words, 48
    // bytes six of the eight 64-bit ones.
    detail::storeShaDigest(context->state, size, digest);
    return kShaSuccess;
}

}  // namespace

int sha224Init(Sha224Context* context) { return init(context, 8, 0); }
int sha224Update(Sha224Context* context, const void* data, unsigned int length) {
    return update(context, data, length);
}
int sha224FinalBits(Sha224Context* context, std::uint8_t bits, unsigned int count) {
    return finalBits(context, bits, count);
}
int sha224Final(Sha224Context* context, void* digest) { return takeDigest(context, digest, 28); }

int sha256Init(Sha256Context* context) { return init(context, 0, 32); }
int sha256Update(Sha256Context* context, const void* data, unsigned int length) {
    return update(context, data, length);
}
int sha256FinalBits(Sha256Context* context, std::uint8_t bits, unsigned int count) {
    return finalBits(context, bits, count);
}
int sha256Final(Sha256Context* context, void* digest) { return takeDigest(context, digest, 32); }

int sha384Init(Sha384Context* context) { return init(context, 8, 0); }
int sha384Update(Sha384Context* context, const void* data, unsigned int length) {
    return update(context, data, length);
}
int sha384FinalBits(Sha384Context* context, std::uint8_t bits, unsigned int count) {
    return finalBits(context, bits, count);
}
int sha384Final(Sha384Context* context, void* digest) { return takeDigest(context, digest, 48); }

int sha512Init(Sha512Context* context) { return init(context, 0, 0); }
int sha512Update(Sha512Context* context, const void* data, unsigned int length) {
    return update(context, data, length);
}
int sha512FinalBits(Sha512Context* context, std::uint8_t bits, unsigned int count) {
    return finalBits(context, bits, count);
}
int sha512Final(Sha512Context* context, void* digest) { return takeDigest(context, digest, 64); }

}  // namespace quarn
