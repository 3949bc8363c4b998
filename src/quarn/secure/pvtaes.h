// `CRawAes` with its key and vector derived from a pass phrase and a salt, which may hold any bytes.
#pragma once

#include <string>

#include "quarn/output.h"
#include "quarn/secure/rawaes.h"

namespace quarn {

class CPvtAesBase {
public:
    /// Returns 0, -1 pass phrase and salt are both empty, -2 `convert` fails, or the code of `CRawAes::init` minus 100.
    int init(const std::string& passPhrase, const std::string& salt, bool bEncrypt, FuncOnOutput funcOnOutput);

    // As in `CRawAes`.
    int update(const char* data, int length) { return m_rawAes.update(data, length); }
    int update(const std::string& data) { return m_rawAes.update(data); }
    int finish() { return m_rawAes.finish(); }

    /// Derives a key of 32 bytes and a vector of 16. Returns 0 or -1.
    virtual int convert(const std::string& passPhrase, const std::string& salt, std::string& key, std::string& iv) = 0;

protected:
    ~CPvtAesBase() = default;

private:
    CRawAes m_rawAes;
};

/// Key and vector are `hmacShaFixedBlock` with SHA-384 of the pass phrase, keyed with pass phrase and salt.
/// The payload of an .osf3 package is encrypted with this one.
class CPvtAesV0 final : public CPvtAesBase {
public:
    int convert(const std::string& passPhrase, const std::string& salt, std::string& key, std::string& iv) override;
};

/// The same with the standard `hmacSha`.
class CPvtAesV1 final : public CPvtAesBase {
public:
    int convert(const std::string& passPhrase, const std::string& salt, std::string& key, std::string& iv) override;
};

}  // namespace quarn
