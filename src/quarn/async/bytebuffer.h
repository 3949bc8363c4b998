#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quarn {

/// Bytes at the front of a block that never grows. A capacity of 0 or less means `kDefaultCapacity`.
///
/// Moving a buffer copies it, so no buffer is ever without a block.
class CByteBuffer {
public:
    static constexpr int kDefaultCapacity = 0x40000;

    explicit CByteBuffer(int nCapacity = kDefaultCapacity);
    CByteBuffer(const CByteBuffer& other);
    CByteBuffer& operator=(const CByteBuffer& other);
    ~CByteBuffer() = default;

    /// Replaces the block by an empty one.
    void reset(int nCapacity);
    void clear() { m_nLength = 0; }
    void swap(CByteBuffer& other) noexcept;

    bool isValid() const { return m_pData != nullptr; }
    bool operator==(std::nullptr_t) const { return !isValid(); }

    char* getData() { return m_pData.get(); }
    const char* getData() const { return m_pData.get(); }
    int getLength() const { return m_nLength; }
    int getFreeSize() const { return m_nCapacity - m_nLength; }
    std::string toString() const;

    /// Stores all of the bytes or none. Returns their number, -1 null data or no bytes, -2 they do not fit.
    int append(const void* pData, int nLength);
    int append(const std::string& data);

    /// Takes up to `nCount` bytes from the front; a null destination drops them.
    /// Returns their number, or -1 for a negative count.
    int read(int nCount, void* pDestination);
    int skip(int nCount) { return read(nCount, nullptr); }
    /// The same, but a negative count is taken as 0.
    int read(int nCount, std::string& out);

    /// Moves up to `nCount` bytes, and no more than fit, from the front to the end of `other`.
    /// Returns their number, or -1 for a count of 0 or less.
    int moveTo(int nCount, CByteBuffer& other);

private:
    int m_nCapacity;
    int m_nLength = 0;
    std::unique_ptr<char[]> m_pData;
};

}  // namespace quarn
