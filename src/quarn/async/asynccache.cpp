#include "quarn/async/asynccache.h"

#include <algorithm>
#include <climits>
#include <system_error>
#include <utility>

#include "quarn/text/print.h"

namespace quarn {

CAsyncCache::CAsyncCache(int nCapacity) : m_bufWork(nCapacity), m_bufInput(nCapacity) {}

CAsyncCache::~CAsyncCache() { stop(); }

int CAsyncCache::start(FuncOnConsume funcOnConsume) {
    if (!funcOnConsume) return -1;
    stop();
    try {
        m_worker = std::thread(&CAsyncCache::run, this, std::move(funcOnConsume));
    } catch (const std::system_error&) {
        return -2;
    }
    m_semStarted.wait();
    return 0;
}

int CAsyncCache::stop() {
    // Not `m_bRunning`: also a worker that its consumer has stopped may still be touching the cache.
    if (!m_worker.joinable()) return 0;
    m_bRunning = false;
    m_semData.post();
    m_semExited.wait();
    m_worker.join();
    return 0;
}

void CAsyncCache::clear() {
    stop();
    const std::lock_guard lock(m_mutex);
    m_bufWork.clear();
    m_bufInput.clear();
}

int CAsyncCache::push(const char* pData, int nLength) {
    if (pData == nullptr || nLength < 1) return -1;
    const std::lock_guard lock(m_mutex);
    if (m_bufInput.append(pData, nLength) < 0) return -3;
    m_semData.post();
    return nLength;
}

int CAsyncCache::push(const std::string& data) {
    return data.size() > INT_MAX ? -3 : push(data.data(), static_cast<int>(data.size()));
}

int CAsyncCache::pendingBytes() const {
    const std::lock_guard lock(m_mutex);
    return m_bufWork.getLength() + m_bufInput.getLength();
}

std::string CAsyncCache::peekAll() const {
    const std::lock_guard lock(m_mutex);
    return m_bufWork.toString() + m_bufInput.toString();
}

void CAsyncCache::run(const FuncOnConsume& funcOnConsume) {
    m_bRunning = true;
    m_semStarted.post();
    if (serve(funcOnConsume)) print("async cache thread exited\n");
    m_bRunning = false;
    m_semExited.post();
}

bool CAsyncCache::serve(const FuncOnConsume& funcOnConsume) {
    bool bKeptBytes = m_bufWork.getLength() > 0;  // An earlier consumer left them; this one has yet to see them.
    for (bool bLastRound = false; !bLastRound;) {
        // Read before the round, so that whatever was pushed before `stop` is still offered.
        bLastRound = !m_bRunning;
        while (refill() || bKeptBytes) {
            bKeptBytes = false;
            if (!offer(funcOnConsume)) return false;
        }
        if (m_bRunning) m_semData.wait();
    }
    return true;
}

bool CAsyncCache::refill() {
    const std::lock_guard lock(m_mutex);
    if (m_bufWork.getLength() > 0) return m_bufInput.moveTo(m_bufInput.getLength(), m_bufWork) > 0;
    m_bufWork.swap(m_bufInput);
    return m_bufWork.getLength() > 0;
}

bool CAsyncCache::offer(const FuncOnConsume& funcOnConsume) {
    const int nLength = m_bufWork.getLength();
    bool bStop = false;
    while (m_nConsumed < nLength && !bStop) {
        const int nTaken = funcOnConsume(m_bufWork.getData() + m_nConsumed, nLength - m_nConsumed, bStop);
        if (nTaken <= 0) break;
        m_nConsumed += std::min(nTaken, nLength - m_nConsumed);
    }
    const std::lock_guard lock(m_mutex);
    m_bufWork.skip(std::exchange(m_nConsumed, 0));
    return !bStop;
}

}  // namespace quarn
