#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>

#include "quarn/time/clock.h"

namespace quarn {

/// A counting semaphore that starts at 0. A maximum of 0 or less means 1, which makes it a wake-up signal: any number
/// of posts before a wait give one wake-up.
///
/// Any thread may call any operation, and a thread that was woken may destroy the semaphore at once.
class CSemaphoreEx {
public:
    explicit CSemaphoreEx(int nMaxCount = 1);
    virtual ~CSemaphoreEx() = default;

    CSemaphoreEx(const CSemaphoreEx&) = delete;
    CSemaphoreEx& operator=(const CSemaphoreEx&) = delete;

    /// Returns 0, -1 closed, -2 the count is at its maximum.
    int post();

    /// Returns 0, -1 closed, -2 the time ran out, or the semaphore was closed or reset meanwhile.
    /// The time is read as an unsigned count, and -1 means no limit.
    int wait(int nMilliseconds);
    int wait() { return wait(-1); }

    /// Starts again at 0, also when closed. Returns 0.
    int reset(int nMaxCount);
    int reset();

    /// Returns 0.
    int close();
    bool isClosed() const;

    /// The reading that a clock of `clockGetTime` will have in `nMilliseconds`. Returns 0, or -1 for no such clock.
    static int makeDeadline(int nClockId, int nMilliseconds, tagCLOCK_TIME_T& deadline);

private:
    /// Fails the waits under way. The caller holds the mutex.
    void replace(std::shared_ptr<int> hSemaphore);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_nMaxCount;
    /// The count; null when closed. A wait keeps the one that it began on, and so notices a reset.
    std::shared_ptr<int> m_hSemaphore = std::make_shared<int>(0);
};

}  // namespace quarn
