#include "quarn/secure/aescipher.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "quarn/secure/aesrounds.h"

namespace quarn {
namespace {

using detail::AesBlock;

AesBlock operator^(AesBlock left, const AesBlock& right) {
    for (std::size_t at = 0; at < left.size(); ++at) left[at] ^= right[at];
    return left;
}

template <class Step>
void transformBlocks(const char* input, char* output, unsigned length, Step step) {
    for (unsigned at = 0; at < length; at += sizeof(AesBlock)) {
        AesBlock block;
        std::memcpy(&block, input + at, sizeof block);
        block = step(block);
        std::memcpy(output + at, &block, sizeof block);
    }
}

bool copyUnlessNull(const void* bytes, AesBlock& block) {
    if (bytes) std::memcpy(&block, bytes, sizeof block);
    return bytes != nullptr;
}

}  // namespace

void AesCipher::setKey(const void* key, int length) {
    if (!key || (length != 16 && length != 24 && length != 32)) return;
    m_nKeyLength = length;
    m_nRounds = length / 4 + 6;
    detail::expandAesKey(key, m_nRounds, m_nEncRoundKey, m_nDecRoundKey);
    m_bKeySet = true;
}

void AesCipher::setIV(const void* iv) { m_bIvSet = copyUnlessNull(iv, m_szIv); }
void AesCipher::setCounter(const void* counter) { m_bCounterSet = copyUnlessNull(counter, m_szCounter); }

void AesCipher::encryptBlocks(const char* input, char* output, unsigned int length, int mode) {
    if (!canRun(input, output, length, mode)) return;
    const auto run = [&](auto step) { transformBlocks(input, output, length, step); };
    switch (mode) {
        case kEcb: return run([this](Block plain) { return encryptBlock(plain); });
        case kCbc: return run([this](Block plain) { return m_szIv = encryptBlock(plain ^ m_szIv); });
        case kCfb: return run([this](Block plain) { return m_szIv = plain ^ encryptBlock(m_szIv); });
        case kOfb: return run([this](Block plain) { return plain ^ (m_szIv = encryptBlock(m_szIv)); });
        case kCtr:
            return run([this, counter = m_szCounter](Block plain) mutable {
                const Block keyStream = encryptBlock(counter);
                incrementCounter(counter);
                return plain ^ keyStream;
            });
    }
}

void AesCipher::decryptBlocks(const char* input, char* output, unsigned int length, int mode) {
    if (!canRun(input, output, length, mode)) return;
    const auto run = [&](auto step) { transformBlocks(input, output, length, step); };
    switch (mode) {
        case kEcb: return run([this](Block secret) { return decryptBlock(secret); });
        case kCbc: return run([this](Block secret) { return decryptBlock(secret) ^ std::exchange(m_szIv, secret); });
        case kCfb: return run([this](Block secret) { return secret ^ encryptBlock(std::exchange(m_szIv, secret)); });
        case kOfb:
        case kCtr: return encryptBlocks(input, output, length, mode);  // Each is its own inverse.
    }
}

void AesCipher::encryptPadded(const char* input, char* output, unsigned int length, int mode) {
    if (!input && length > 0) return;
    const std::size_t trailer = (std::size_t{length} + kBlockSize - 1) / kBlockSize * kBlockSize;
    const std::size_t size = trailer + kBlockSize;
    const std::unique_ptr<char[]> padded(size <= UINT_MAX ? new (std::nothrow) char[size]() : nullptr);
    if (!padded) throw std::runtime_error("Allocating memory failed.");
    std::copy_n(input, length, padded.get());
    padded[trailer] = static_cast<char>(kBlockSize - (trailer - length));
    encryptBlocks(padded.get(), output, static_cast<unsigned>(size), mode);
}

int AesCipher::decryptPadded(const char* input, char* output, unsigned int size, int mode) {
    if (!canRun(input, output, size, mode) || size > INT_MAX) return -1;
    decryptBlocks(input, output, size, mode);
    const unsigned trailer = size - kBlockSize;
    const unsigned inLastBlock = static_cast<unsigned char>(output[trailer]);
    if (inLastBlock < 1 || inLastBlock > kBlockSize || trailer + inLastBlock < kBlockSize) return -1;
    return static_cast<int>(trailer + inLastBlock - kBlockSize);
}

bool AesCipher::canRun(const char* input, const char* output, unsigned length, int mode) const {
    if (!input || !output || !m_bKeySet || length == 0 || length % kBlockSize != 0) return false;
    switch (mode) {
        case kEcb: return true;
        case kCbc:
        case kCfb:
        case kOfb: return m_bIvSet;
        case kCtr: return m_bCounterSet;
        default: return false;
    }
}

AesBlock AesCipher::encryptBlock(const Block& block) const {
    return detail::aesEncryptBlock(block, m_nEncRoundKey, m_nRounds);
}

AesBlock AesCipher::decryptBlock(const Block& block) const {
    return detail::aesDecryptBlock(block, m_nDecRoundKey, m_nRounds);
}

void AesCipher::incrementCounter(Block& counter) {
    for (unsigned char& byte : counter) {
        if (++byte != 0) return;
    }
}

}  // namespace quarn
