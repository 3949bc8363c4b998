// Holding what others open, to see a file as it was the moment it was opened. Only root may watch.
#pragma once

#include <filesystem>
#include <functional>
#include <thread>

namespace support {

/// Holds each open of a file in a folder until `seen` has looked at it, so that a new file is seen as it was created.
/// `seen` runs on a thread of the watch's own, one open at a time.
class OpenWatch {
public:
    using Seen = std::function<void(int fd, const std::filesystem::path& path)>;
    /// What the watch holds: the opens of the folder's files, or also those of the folder and the folders in it.
    enum class Opens { ofFiles, alsoOfFolders };

    OpenWatch(const std::filesystem::path& folder, Seen seen, Opens opens = Opens::ofFiles);
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    ~OpenWatch();

    /// Whether the system lets this process watch. A test that needs the watch goes on only where
    /// `support::mayWatch(watch)` holds: elsewhere the test is skipped, or fails when the environment has CI=true.
    explicit operator bool() const { return m_thread.joinable(); }

private:
    void answer(const Seen& seen) const;
    void answerEvents(const Seen& seen) const;

    int m_watch;
    int m_stop;
    std::thread m_thread;
};

[[nodiscard]] bool mayWatch(const OpenWatch& watch);

/// The permission bits of what `fd` is, and its set-id and sticky bits.
unsigned modeOf(int fd);

/// No mode: what a `std::atomic<unsigned>` that `seen` sets holds until the watch has seen an open. The watch holds
/// an open until `seen` has returned, but only atomics let a thread sanitizer see that order.
inline constexpr unsigned kUnseen = ~0U;

}  // namespace support
