// The XXTEA cipher and the "PEAI" envelope. A failure leaves the output alone.
//
// An envelope is "PEAI", the version 1, the size of the block, the block, and the `envelopeCheck` of all that. The
// block is encrypted: the length of the data, the data, and random bytes up to a multiple of 8. Numbers are 32 bits,
// big-endian. The check needs no key, so it shows damage, but neither forgery nor a wrong key.
#pragma once

#include <cstdint>
#include <string>

namespace quarn {

/// Encrypts `count` words in place with a key of four, or decrypts `-count` words. A single word stays as it is.
/// Returns 0, or -1 for a null pointer or a count of 0.
int xxtea(std::uint32_t* words, int count, const std::uint32_t* key);

/// Makes or opens an envelope; bytes behind one are ignored. Returns 0, -1 a null key or data too long for an envelope.
/// Making: -2 the check cannot be computed.
/// Opening: -3 16 bytes or fewer, -4 not "PEAI", -5 another version, -6 a block size that is 0, no multiple of 8 or
/// more than there is, -7 the check cannot be computed, -8 it differs, -9 the length does not fit the block, which
/// is what a wrong key usually gives.
int xxteaEnvelope(const std::string& input, const std::uint32_t* key, std::string& output, bool bEncrypt);

/// The same with a key made from the SHA-256 of a pass phrase.
/// Returns 0, -1 empty input or pass phrase, -2 the digest fails, or the code of `xxteaEnvelope` minus 32.
int xxteaEnvelopeWithPassphrase(const std::string& input, const std::string& passPhrase, std::string& output,
                                bool bEncrypt);

/// The SHA-256 of `data`, folded to 4 bytes. Returns 0, -1 empty data or a null `check`, -2 the digest fails.
int envelopeCheck(const std::string& data, void* check);

}  // namespace quarn
