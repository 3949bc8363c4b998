#pragma once

#include <algorithm>
#include <chrono>
#include <optional>

namespace platform {

/// The moment at which a wait gives up. Setting the system's clock does not move it.
class Deadline {
public:
    /// With 0 or less, a wait looks once and returns.
    static Deadline in(int milliseconds) { return Deadline(Clock::now() + std::chrono::milliseconds(milliseconds)); }
    static Deadline never() { return Deadline(std::nullopt); }

    /// Rounded up, so that a wait never ends early; -1 for `never`.
    int millisecondsLeft() const {
        if (!m_end) return -1;
        const auto left = std::max(*m_end - Clock::now(), Clock::duration::zero());
        return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    }
    bool hasPassed() const { return millisecondsLeft() == 0; }

private:
    using Clock = std::chrono::steady_clock;

    explicit Deadline(std::optional<Clock::time_point> end) : m_end(end) {}

    std::optional<Clock::time_point> m_end;
};

}  // namespace platform
