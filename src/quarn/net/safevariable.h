#pragma once

#include <mutex>
#include <utility>

/// One value that several threads read and replace.
template <class T>
class CSafeVariable {
public:
    virtual ~CSafeVariable() = default;

    /// `T{}` until the first value is stored.
    T get() const {
        const std::lock_guard lock(m_mutex);
        return m_value;
    }

    /// Returns 0.
    int set(const T& value) {
        exchange(value);
        return 0;
    }

    /// Returns the value that was replaced.
    T exchange(T value) {
        const std::lock_guard lock(m_mutex);
        m_bUnset = false;
        return std::exchange(m_value, std::move(value));
    }

    /// Stores `value` only in the place of `expected`.
    bool replace(const T& expected, const T& value) {
        const std::lock_guard lock(m_mutex);
        if (m_value != expected) return false;
        m_bUnset = false;
        m_value = value;
        return true;
    }

private:
    T m_value{};
    mutable std::mutex m_mutex;
    bool m_bUnset = true;
};
