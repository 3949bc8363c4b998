#pragma once

#include <utility>

namespace platform {

/// Returns 0, or -1 when `fd` is not open or data written earlier was lost.
int closeDescriptor(int fd);
/// Closes a duplicate of `fd`, which stays open. The file system is told as at every close, and one that reports a
/// lost write only then reports it now, with no flush to the disk. Returns whether that close succeeded; false also
/// where no descriptor is left for the duplicate.
bool closeDuplicate(int fd);

/// Owns a file or socket descriptor; -1 is none.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor() { close(); }

    explicit operator bool() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    /// Hands the descriptor over to the caller.
    int release() { return std::exchange(m_fd, -1); }
    /// False when there was none, or when data written earlier was lost: a writer has to ask.
    bool close() { return m_fd >= 0 && closeDescriptor(release()) == 0; }

private:
    int m_fd = -1;
};

}  // namespace platform
