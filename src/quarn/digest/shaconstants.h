// The constants of SHA-2 are the fractions of the roots of the first primes. Not part of the public interface.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quarn::detail {

/// Whether `root`, a number with 64 bits behind the point, raised to `degree` (at most 3) stays below `limit`.
constexpr bool isPowerBelow(__uint128_t root, int degree, unsigned limit) {
    const std::uint64_t fraction = static_cast<std::uint64_t>(root), whole = static_cast<std::uint64_t>(root >> 64);
    std::uint64_t power[4] = {1};  // Least significant word first.
    for (int factor = 0; factor < degree; ++factor) {
        __uint128_t carry = 0;
        for (std::uint64_t& word : power) {
            const __uint128_t low = __uint128_t{word} * fraction + static_cast<std::uint64_t>(carry);
            carry = (carry >> 64) + (low >> 64) + __uint128_t{word} * whole;
            word = static_cast<std::uint64_t>(low);
        }
    }
    return power[degree] < limit;
}

constexpr unsigned nextPrime(unsigned number) {
    for (++number;; ++number) {
        unsigned divisor = 2;
        while (divisor * divisor <= number && number % divisor != 0) ++divisor;
        if (divisor * divisor > number) return number;
    }
}

/// The first 64 bits behind the point of the square (`degree` 2) or cube (3) roots, which must be below 8.
template <std::size_t kCount>
constexpr std::array<std::uint64_t, kCount> primeRootFractions(int degree) {
    std::array<std::uint64_t, kCount> fractions{};
    unsigned prime = 1;
    for (std::uint64_t& fraction : fractions) {
        prime = nextPrime(prime);
        __uint128_t root = 0;
        for (__uint128_t bit = __uint128_t{4} << 64; bit != 0; bit >>= 1) {
            if (isPowerBelow(root | bit, degree, prime)) root |= bit;
        }
        fraction = static_cast<std::uint64_t>(root);
    }
    return fractions;
}

inline constexpr auto kShaInitialValues = primeRootFractions<16>(2);
inline constexpr auto kShaRoundConstants = primeRootFractions<80>(3);

}  // namespace quarn::detail
