#pragma once

#include <array>
#include <cstdint>

namespace quarn {

/// AES (FIPS-197) with the block modes of SP 800-38A. Input and output may be the same buffer.
class AesCipher {
public:
    static constexpr unsigned kBlockSize = 16;

    enum Mode : int {
        kEcb = 0,
        // These three need `setIV`. Each call goes on where the one before ended.
        kCbc = 1,
        kCfb = 2,
        kOfb = 3,
        /// Needs `setCounter`. Each call starts from the counter as it was set, and byte 0 is its least significant.
        kCtr = 4,
    };

    /// Takes 16, 24 or 32 bytes; another length or a null key changes nothing.
    void setKey(const void* key, int length);
    /// Both take one block, or null for none.
    void setIV(const void* iv);
    void setCounter(const void* counter);

    /// Both do nothing without a key, for a null pointer, for a length that is no multiple of the block, and for a
    /// mode that is unknown or lacks what it needs.
    void encryptBlocks(const char* input, char* output, unsigned int length, int mode);
    void decryptBlocks(const char* input, char* output, unsigned int length, int mode);

    /// Encrypts the message, zeros up to a whole block, and one more block that begins with the number of message
    /// bytes (1 to 16) in the block before; `output` must hold all that.
    /// Throws `std::runtime_error` when there is no memory for it.
    void encryptPadded(const char* input, char* output, unsigned int length, int mode);
    /// `output` must hold `size` bytes. Returns the length of the message, or -1 when `decryptBlocks` would do nothing
    /// or the size or the length byte is none that `encryptPadded` writes.
    int decryptPadded(const char* input, char* output, unsigned int size, int mode);

    /// Both are 0 without a key.
    int getKeyLength() const { return m_nKeyLength; }
    int getRounds() const { return m_nRounds; }

private:
    using Block = std::array<unsigned char, kBlockSize>;

    bool canRun(const char* input, const char* output, unsigned length, int mode) const;
    Block encryptBlock(const Block& block) const;
    Block decryptBlock(const Block& block) const;
    static void incrementCounter(Block& counter);

    bool m_bKeySet = false;
    std::uint32_t m_nEncRoundKey[60] = {};
    std::uint32_t m_nDecRoundKey[60] = {};  ///< For the equivalent inverse cipher.
    std::int32_t m_nKeyLength = 0;
    std::int32_t m_nRounds = 0;
    bool m_bIvSet = false;
    Block m_szIv = {};  ///< The feedback register.
    bool m_bCounterSet = false;
    Block m_szCounter = {};
};

}  // namespace quarn
