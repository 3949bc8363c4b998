#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "quarn/output.h"
#include "quarn/secure/aescipher.h"

namespace quarn {

/// A stream through AES-256 in CFB-128 mode. There is no padding: the output is as long as the input.
/// For one thread at a time.
class CRawAes {
public:
    static constexpr int kKeySize = 32;

    virtual ~CRawAes() = default;

    /// Starts a new stream with a key of 32 bytes and a vector of 16. Returns 0, or -1 for a null or empty argument.
    int init(const void* key, const void* iv, bool bEncrypt, FuncOnOutput funcOnOutput);

    /// Delivers all whole blocks, in pieces of at most 65536 bytes, and holds the rest back. Returns `length`, -1 null
    /// data or a length below 1 or of 2 GiB, -2 not initialised, -3 the output refused the block that had been held
    /// back, -4 those after it.
    /// Refused bytes are lost, so the stream is then only fit for a new `init`.
    int update(const char* data, int length);
    int update(const std::string& data);

    /// Delivers what is held back and ends the stream, also when that fails.
    /// Returns 0, -1 not initialised, -2 the output refused it.
    int finish();

private:
    bool deliverCarry();

    std::atomic<bool> m_bInited = false;
    FuncOnOutput m_funcOnOutput;
    AesCipher m_cipher;
    std::atomic<std::int32_t> m_nCarry = 0;
    char m_szCarry[AesCipher::kBlockSize] = {};
    std::function<void(const char* input, char* output, unsigned int length, int mode)> m_funcBlockOp;
};

}  // namespace quarn
