#include "quarn/secure/rawaes.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "quarn/text/bytes.h"

namespace quarn {
namespace {

constexpr int kBlockSize = AesCipher::kBlockSize;
constexpr int kPieceSize = 4096 * kBlockSize;

}  // namespace

int CRawAes::init(const void* key, const void* iv, bool bEncrypt, FuncOnOutput funcOnOutput) {
    if (!key || !iv || !funcOnOutput) return -1;
    m_cipher.setKey(key, kKeySize);
    m_cipher.setIV(iv);
    m_funcBlockOp = std::bind_front(bEncrypt ? &AesCipher::encryptBlocks : &AesCipher::decryptBlocks, &m_cipher);
    m_funcOnOutput = std::move(funcOnOutput);
    m_nCarry = 0;
    m_bInited = true;
    return 0;
}

int CRawAes::update(const char* data, int length) {
    if (!data || length <= 0) return -1;
    if (!m_bInited) return -2;
    const char* const end = data + length;

    if (m_nCarry > 0) {
        const int taken = std::min(length, kBlockSize - m_nCarry);
        std::copy_n(data, taken, m_szCarry + m_nCarry);
        data += taken;
        if ((m_nCarry += taken) < kBlockSize) return length;
        if (!deliverCarry()) return -3;
    }

    // In pieces, so that the memory needed does not grow with what the caller hands over.
    if (const int whole = static_cast<int>(end - data) / kBlockSize * kBlockSize; whole > 0) {
        const auto result = std::make_unique_for_overwrite<char[]>(std::min(whole, kPieceSize));
        for (const char* const last = data + whole; data < last;) {
            const int size = static_cast<int>(std::min<std::ptrdiff_t>(last - data, kPieceSize));
            m_funcBlockOp(data, result.get(), size, AesCipher::kCfb);
            if (m_funcOnOutput(result.get(), size) < 0) return -4;
            data += size;
        }
    }

    std::copy(data, end, m_szCarry);
    m_nCarry = static_cast<int>(end - data);
    return length;
}

int CRawAes::update(const std::string& data) { return update(data.data(), lengthOf(data)); }

int CRawAes::finish() {
    if (!m_bInited.exchange(false)) return -1;
    return m_nCarry == 0 || deliverCarry() ? 0 : -2;
}

/// In CFB mode no byte of a block depends on another of that block, so the front of a part-filled one comes out right.
bool CRawAes::deliverCarry() {
    char result[kBlockSize];
    m_funcBlockOp(m_szCarry, result, kBlockSize, AesCipher::kCfb);
    return m_funcOnOutput(result, m_nCarry.exchange(0)) >= 0;
}

}  // namespace quarn
