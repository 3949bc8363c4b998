#pragma once

namespace quarn {

using ThreadEntry = unsigned long (*)(void* pParam);

/// Runs `entry` on a thread that nobody joins. Returns 0, -1 a null entry, -2 the thread cannot be created.
int startThread(ThreadEntry entry, void* pParam);

}  // namespace quarn
