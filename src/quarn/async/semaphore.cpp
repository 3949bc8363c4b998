#include "quarn/async/semaphore.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

namespace quarn {

CSemaphoreEx::CSemaphoreEx(int nMaxCount) : m_nMaxCount(std::max(nMaxCount, 1)) {}

int CSemaphoreEx::post() {
    const std::lock_guard lock(m_mutex);
    if (!m_hSemaphore) return -1;
    if (*m_hSemaphore == m_nMaxCount) return -2;
    ++*m_hSemaphore;
    m_changed.notify_one();  // Under the lock, because the woken thread may destroy the semaphore.
    return 0;
}

int CSemaphoreEx::wait(int nMilliseconds) {
    std::unique_lock lock(m_mutex);
    const std::shared_ptr<int> pCount = m_hSemaphore;
    if (!pCount) return -1;

    const auto isOver = [&] { return *pCount > 0 || pCount != m_hSemaphore; };
    if (nMilliseconds == -1) {
        m_changed.wait(lock, isOver);
    } else {
        m_changed.wait_for(lock, std::chrono::milliseconds(static_cast<std::uint32_t>(nMilliseconds)), isOver);
    }
    if (*pCount == 0 || pCount != m_hSemaphore) return -2;
    --*pCount;
    return 0;
}

int CSemaphoreEx::reset(int nMaxCount) {
    const std::lock_guard lock(m_mutex);
    m_nMaxCount = std::max(nMaxCount, 1);
    replace(std::make_shared<int>(0));
    return 0;
}

int CSemaphoreEx::reset() {
    const std::lock_guard lock(m_mutex);
    replace(std::make_shared<int>(0));
    return 0;
}

int CSemaphoreEx::close() {
    const std::lock_guard lock(m_mutex);
    replace(nullptr);
    return 0;
}

bool CSemaphoreEx::isClosed() const {
    const std::lock_guard lock(m_mutex);
    return !m_hSemaphore;
}

void CSemaphoreEx::replace(std::shared_ptr<int> hSemaphore) {
    m_hSemaphore = std::move(hSemaphore);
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
