#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "quarn/async/bytebuffer.h"
#include "quarn/async/semaphore.h"

namespace quarn {

/// Is offered every byte not yet taken, oldest first. Returns how many it took from the front, or 0 or less when it
/// needs more to go on. Setting `bStop` ends the worker. The data is valid during the call only.
using FuncOnConsume = std::function<int(char* pData, int nLength, bool& bStop)>;

/// A byte queue that any thread fills without waiting, and that a worker thread of its own offers to one consumer.
///
/// `start`, `stop`, `clear` and the destructor belong to one owner; the consumer must not call them.
class CAsyncCache {
public:
    /// The consumer is offered `nCapacity` bytes at most, and as many again can wait behind them.
    explicit CAsyncCache(int nCapacity = CByteBuffer::kDefaultCapacity);
    virtual ~CAsyncCache();

    CAsyncCache(const CAsyncCache&) = delete;
    CAsyncCache& operator=(const CAsyncCache&) = delete;

    /// Replaces the worker by a new one, which begins with the bytes already queued.
    /// Returns 0, -1 an empty consumer (nothing changes), -2 the thread cannot be created.
    int start(FuncOnConsume funcOnConsume);
    /// Returns 0 once the worker has offered what is queued and has ended. Bytes that were not taken stay queued.
    int stop();
    /// Stops the worker and drops all queued bytes.
    void clear();
    bool isRunning() const { return m_bRunning; }

    /// Queues all of the bytes or none. Returns their number, -1 null data or no bytes, -3 no room.
    int push(const char* pData, int nLength);
    int push(const std::string& data);

    int pendingBytes() const;
    std::string peekAll() const;

private:
    void run(const FuncOnConsume& funcOnConsume);
    /// Offers and sleeps in turn until `stop`. Returns false when the consumer stops first.
    bool serve(const FuncOnConsume& funcOnConsume);
    /// Hands pushed bytes to the work buffer. Returns whether there were any, and room for some.
    bool refill();
    /// Offers the work buffer until the consumer takes no more, and drops what it took. Returns false when it stops.
    bool offer(const FuncOnConsume& funcOnConsume);

    /// Guards the input buffer and every change of the work buffer, which the worker alone makes.
    mutable std::mutex m_mutex;
    int m_nConsumed = 0;  ///< Of the work buffer, in the offer under way.
    CByteBuffer m_bufWork;
    CByteBuffer m_bufInput;
    CSemaphoreEx m_semStarted;
    CSemaphoreEx m_semData;
    CSemaphoreEx m_semExited;
    std::atomic<bool> m_bRunning = false;
    std::thread m_worker;
};

}  // namespace quarn
