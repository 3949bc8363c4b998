#include "quarn/async/bytebuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace quarn {

CByteBuffer::CByteBuffer(int nCapacity)
    : m_nCapacity(nCapacity > 0 ? nCapacity : kDefaultCapacity),
      m_pData(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(m_nCapacity))) {}

CByteBuffer::CByteBuffer(const CByteBuffer& other) : CByteBuffer(other.m_nCapacity) {
    append(other.getData(), other.m_nLength);
}

CByteBuffer& CByteBuffer::operator=(const CByteBuffer& other) {
    CByteBuffer(other).swap(*this);
    return *this;
}

void CByteBuffer::reset(int nCapacity) { CByteBuffer(nCapacity).swap(*this); }

void CByteBuffer::swap(CByteBuffer& other) noexcept {
    std::swap(m_nCapacity, other.m_nCapacity);
    std::swap(m_nLength, other.m_nLength);
    std::swap(m_pData, other.m_pData);
}

std::string CByteBuffer::toString() const { return {getData(), getData() + m_nLength}; }

int CByteBuffer::append(const void* pData, int nLength) {
    if (pData == nullptr || nLength <= 0) return -1;
    if (nLength > getFreeSize()) return -2;
    std::copy_n(static_cast<const char*>(pData), nLength, getData() + m_nLength);
    m_nLength += nLength;
    return nLength;
}

int CByteBuffer::append(const std::string& data) {
    if (std::cmp_greater(data.size(), getFreeSize())) return -2;
    return append(data.data(), static_cast<int>(data.size()));
}

int CByteBuffer::read(int nCount, void* pDestination) {
    if (nCount < 0) return -1;
    const int nTaken = std::min(nCount, m_nLength);
    if (nTaken == 0) return 0;
    if (pDestination != nullptr) std::copy_n(getData(), nTaken, static_cast<char*>(pDestination));
    m_nLength -= nTaken;
    std::memmove(getData(), getData() + nTaken, static_cast<std::size_t>(m_nLength));
    return nTaken;
}

int CByteBuffer::read(int nCount, std::string& out) {
    const int nTaken = std::clamp(nCount, 0, m_nLength);
    out.assign(getData(), getData() + nTaken);
    return skip(nTaken);
}

int CByteBuffer::moveTo(int nCount, CByteBuffer& other) {
    if (nCount <= 0) return -1;
    const int nMoved = std::min({nCount, m_nLength, other.getFreeSize()});
    other.append(getData(), nMoved);
    return skip(nMoved);
}

}  // namespace quarn
