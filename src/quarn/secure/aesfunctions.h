// A whole buffer or file through the AES stream in one call. Paths are narrow, as in file/file.h.
//
// `nKeyVersion` is 0 for `CPvtAesV0` or 1 for `CPvtAesV1`. A raw key has 32 bytes and its vector 16.
// `nOption` must be 0.
#pragma once

#include <string>

#include "quarn/output.h"

namespace quarn {

/// Returns 0, -1 empty input, -2 the option, -3 the key version; these leave `output` alone. Then the stream's steps:
/// -4 init (pass phrase and salt are both empty), -5 update, -6 finish.
int pvtAesString(const std::string& input, const std::string& passPhrase, const std::string& salt, bool bEncrypt,
                 std::string& output, int nKeyVersion, int nOption);

/// Returns 0, -1 the file is not readable or pass phrase and salt are both empty, -2 the option, -3 the key version,
/// -4 init, -5 reading or update, -6 finish.
int pvtAesFileToSink(const std::string& inputPath, const std::string& passPhrase, const std::string& salt,
                     bool bEncrypt, FuncOnOutput funcOnOutput, int nKeyVersion, int nOption);

/// The output file is created with its folder when missing, and stays after a failure. It may be the input file,
/// which is then replaced only once the whole result has been written beside it, and otherwise stays as it was. That
/// result keeps the input's owner, group and permissions, and never allows more than the input does; where the caller
/// may not give it the input's group, it is in the caller's, which it gives no more than the input gives others.
/// Returns 0, -1 it does not open, or it is the input and the caller may not give the result the input's owner (as
/// only the owner and root may), -2 any other failure.
int pvtAesFile(const std::string& inputPath, const std::string& passPhrase, const std::string& salt, bool bEncrypt,
               const std::string& outputPath, int nKeyVersion, int nOption);

/// Returns 0, -1 empty input or a null key or vector, -2 the option; these leave `output` alone. Then -3 init,
/// -4 update, -5 finish.
int rawAesString(const std::string& input, const unsigned char* key, const unsigned char* iv, bool bEncrypt,
                 std::string& output, int nOption);

/// Returns 0, -1 the file is not readable or a null key or vector, -2 the option, -3 init, -4 reading or update,
/// -5 finish.
int rawAesFileToSink(const std::string& inputPath, const unsigned char* key, const unsigned char* iv, bool bEncrypt,
                     FuncOnOutput funcOnOutput, int nOption);

/// As `pvtAesFile`.
int rawAesFile(const std::string& inputPath, const unsigned char* key, const unsigned char* iv, bool bEncrypt,
               const std::string& outputPath, int nOption);

}  // namespace quarn
