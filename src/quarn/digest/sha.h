// SHA digests of whole messages, as raw bytes.
//
// A digest number selects the digest: 1 or 160 SHA-1, 224 SHA-224, 256 SHA-256, 384 SHA-384, 512 SHA-512.
#pragma once

#include <string>

namespace quarn {

/// Returns 0, -1 empty data, -63 an unknown number.
int shaDigest(int nDigest, const std::string& data, std::string& digest);

/// `digest` must hold the digest; `pDigestLength`, which may be null, receives its size.
/// Returns 0, -1 null data, a length below 1 or a null `digest`, -63 an unknown number or 224.
int shaDigestRaw(int nDigest, const void* data, int length, void* digest, int* pDigestLength);

}  // namespace quarn
