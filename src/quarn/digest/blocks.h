// How MD5 and the SHA digests cut a message into blocks. Not part of the public interface.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "quarn/text/bytes.h"

namespace quarn::detail {

/// Adds `data` to the `used` bytes that wait in `block`, and calls `compress` with every block that is complete.
/// Returns the number of bytes that wait afterwards.
template <std::size_t kSize, class Compress>
std::size_t absorb(unsigned char (&block)[kSize], std::size_t used, const void* data, std::size_t length,
                   Compress compress) {
    const auto* next = static_cast<const unsigned char*>(data);
    if (used > 0) {
        const std::size_t taken = std::min(length, kSize - used);
        std::copy_n(next, taken, block + used);
        if (used + taken < kSize) return used + taken;
        compress(block);
        next += taken;
        length -= taken;
    }
    for (; length >= kSize; length -= kSize, next += kSize) compress(next);
    std::copy_n(next, length, block);
    return length;
}

/// Adds to a count that is kept in two words. False when it overflows.
template <class Word>
bool countBits(Word& high, Word& low, std::uint64_t bits) {
    std::uint64_t carry = __builtin_add_overflow(low, static_cast<Word>(bits), &low);
    if constexpr (sizeof(Word) < sizeof bits) carry += bits >> 8 * sizeof(Word);
    return !__builtin_add_overflow(high, carry, &high);
}

/// Ends the message of a SHA context with `mark`, zeros and its length, and wipes what is left of it.
template <class Context, class Compress>
void finishSha(Context& context, unsigned char mark, Compress compress) {
    unsigned char* const end = std::end(context.block);
    unsigned char* const lengthField = end - 2 * sizeof context.bitsLow;
    unsigned char* const markField = context.block + context.used;
    std::fill(markField, end, 0);
    *markField = mark;
    if (markField >= lengthField) {
        compress(context.block);
        std::fill(context.block, end, 0);
    }
    storeBigEndian(context.bitsHigh, lengthField);
    storeBigEndian(context.bitsLow, lengthField + sizeof context.bitsHigh);
    compress(context.block);
    std::fill(context.block, end, 0);
    context.bitsHigh = context.bitsLow = context.used = 0;
}

template <class Word>
void storeShaDigest(const Word* state, std::size_t size, void* digest) {
    for (std::size_t at = 0; at < size; at += sizeof(Word)) storeBigEndian(*state++, static_cast<char*>(digest) + at);
}

}  // namespace quarn::detail
