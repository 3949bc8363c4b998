// Two ways to keep bytes from a casual look. Neither has a key, so neither keeps a secret.
#pragma once

#include <string>

namespace quarn {

/// Gives the length (32 bits, big-endian), the scrambled bytes and a check byte.
/// Returns 0, or -1 when the input is empty or has 16 MiB or more.
int scrambleBytes(const std::string& input, std::string& output);
/// Returns 0, -1 fewer than 5 bytes or a first one that is not 0, -2 the length does not fit the size, -3 the check
/// differs; `output` has the bytes even then.
int descrambleBytes(const std::string& scrambled, std::string& output);

/// Base64 with an alphabet of our own. Returns the length of `text`, -1 empty input, -2 there is no alphabet.
int pvtBase64Encode(const std::string& input, std::string& text, bool bPad);
/// Reads up to the first "=". Returns the length of `output`, -1 empty text, -2 there is no alphabet, -3 a character
/// is not in it.
int pvtBase64Decode(const std::string& text, std::string& output);
/// The 64 characters. Returns 0 or -1.
int pvtBase64Alphabet(std::string& alphabet);

}  // namespace quarn
