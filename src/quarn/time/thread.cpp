#include "quarn/time/thread.h"

#include <system_error>
#include <thread>

namespace quarn {

int startThread(ThreadEntry entry, void* pParam) {
    if (!entry) return -1;
    try {
        std::thread(entry, pParam).detach();
        return 0;
    } catch (const std::system_error&) {
        return -2;
    }
}

}  // namespace quarn
