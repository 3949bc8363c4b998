// A container is a header, the payload (tar, gzip, AES) and a file check. Numbers are little-endian.
#pragma once

#include <string>

namespace ktpf {

/// A stretch of the header.
struct Field {
    int offset;
    int size;

    constexpr int end() const { return offset + size; }
    char* in(char* header) const { return header + offset; }
    std::string copyFrom(const char* header) const { return {header + offset, header + end()}; }
};

inline constexpr Field kMagic{0, 4};
inline constexpr Field kVersion{4, 4};
inline constexpr Field kCreationTime{8, 8};  ///< Microseconds since 1970.
inline constexpr Field kRandom{16, 64};      ///< The key of every HMAC, and the payload's salt.
inline constexpr Field kUserKeyBlock{80, 64};
inline constexpr Field kDescription{144, 64};
inline constexpr Field kCustomInfo{208, 512};
inline constexpr Field kFormatA{720, 4};
inline constexpr Field kFormatB{724, 4};
inline constexpr Field kPayloadSize{728, 8};
inline constexpr Field kHeadCheck{736, 32};

/// The head key is derived from the plain part, and is XORed over the masked part.
inline constexpr Field kPlainPart{0, kRandom.end()};
inline constexpr Field kMaskedPart{kPlainPart.end(), kHeadCheck.offset - kPlainPart.end()};

inline constexpr int kHeaderSize = kHeadCheck.end();
static_assert(kHeaderSize == 768 && kMaskedPart.size == 656);

inline constexpr int kHeadKeySize = 16;
/// The MD5 of the payload followed by the header, then 16 zero bytes.
inline constexpr int kFileCheckSize = 32;
/// The most that the length byte of a text field can tell.
inline constexpr int kMaxToldLength = 255;

}  // namespace ktpf
