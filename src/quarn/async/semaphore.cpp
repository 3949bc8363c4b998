#include "quarn/async/semaphore.h"

#include <algorithm>
#include <chrono>

namespace quarn {

CSemaphoreEx::CSemaphoreEx(int nMaxCount) : m_nMaxCount(std::max(nMaxCount, 1)) {}

int CSemaphoreEx::post() {
    const std::lock_guard lock(m_mutex);
    if (m_bClosed) return -1;
    if (m_nCount == m_nMaxCount) return -2;
    ++m_nCount;
    m_changed.notify_one();  // Under the lock, because the woken thread may destroy the semaphore.
    return 0;
}

int CSemaphoreEx::wait(int nMilliseconds) {
    std::unique_lock lock(m_mutex);
    if (m_bClosed) return -1;

    const std::uint64_t nGeneration = m_nGeneration;
    const auto isOver = [&] { return m_nCount > 0 || m_nGeneration != nGeneration; };
    if (nMilliseconds == -1) {
        m_changed.wait(lock, isOver);
    } else {
        m_changed.wait_for(lock, std::chrono::milliseconds(static_cast<std::uint32_t>(nMilliseconds)), isOver);
    }
    if (m_nCount == 0 || m_nGeneration != nGeneration) return -2;
    --m_nCount;
    return 0;
}

int CSemaphoreEx::reset(int nMaxCount) {
    const std::lock_guard lock(m_mutex);
    m_nMaxCount = std::max(nMaxCount, 1);
    beginGeneration(false);
    return 0;
}

int CSemaphoreEx::reset() {
    const std::lock_guard lock(m_mutex);
    beginGeneration(false);
    return 0;
}

int CSemaphoreEx::close() {
    const std::lock_guard lock(m_mutex);
    beginGeneration(true);
    return 0;
}

bool CSemaphoreEx::isClosed() const {
    const std::lock_guard lock(m_mutex);
    return m_bClosed;
}

void CSemaphoreEx::beginGeneration(bool bClosed) {
    m_bClosed = bClosed;
    m_nCount = 0;
    ++m_nGeneration;
    m_changed.notify_all();
}

int CSemaphoreEx::makeDeadline(int nClockId, int nMilliseconds, tagCLOCK_TIME_T& deadline) {
    if (clockGetTime(nClockId, &deadline) < 0) return -1;
    const auto offset = std::chrono::nanoseconds(deadline.nNanoseconds) + std::chrono::milliseconds(nMilliseconds);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(offset);
    deadline.nSeconds += seconds.count();
    deadline.nNanoseconds = static_cast<std::int32_t>((offset - seconds).count());
    return 0;
}

}  // namespace quarn
