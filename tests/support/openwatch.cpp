/*
 * Holds opens in a folder with fanotify permission events. The constructor marks the folder and
 * starts a thread, which polls the watch and a stop event, shows each opened file to `seen` and
 * then allows the open. The destructor raises the stop event and joins the thread.
 */
#include "support/openwatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>

#include "support/support.h"

namespace support {

OpenWatch::OpenWatch(const std::filesystem::path& folder, Seen seen, Opens opens)
    : m_watch(fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY)), m_stop(eventfd(0, EFD_CLOEXEC)) {
    const std::uint64_t mask = FAN_OPEN_PERM | FAN_EVENT_ON_CHILD | (opens == Opens::alsoOfFolders ? FAN_ONDIR : 0);
    // On failure no thread starts, and a thread that is not joinable is what makes the watch
    // convert to false.
    if (m_watch < 0 || fanotify_mark(m_watch, FAN_MARK_ADD, mask, AT_FDCWD, folder.c_str()) != 0) {
        return;
    }
    m_thread = std::thread([this, seen = std::move(seen)] { answer(seen); });
}

OpenWatch::~OpenWatch() {
    if (m_thread.joinable()) {
        eventfd_write(m_stop, 1);
        m_thread.join();
    }
    // Closed only after the join, since the thread polls both descriptors until it returns.
    close(m_stop);
    if (m_watch >= 0) close(m_watch);
}

void OpenWatch::answer(const Seen& seen) const {
    for (;;) {
        pollfd ready[] = {{.fd = m_watch, .events = POLLIN, .revents = 0},
                          {.fd = m_stop, .events = POLLIN, .revents = 0}};
        if (poll(ready, std::size(ready), -1) < 0) continue;
        // Until the watch ends, an open that is not answered waits for ever.
        if (ready[0].revents & POLLIN) {
            // Looked at before the stop event, so that opens already waiting are answered first.
            answerEvents(seen);
        } else if (ready[1].revents & POLLIN) {
            return;
        }
    }
}

void OpenWatch::answerEvents(const Seen& seen) const {
    alignas(fanotify_event_metadata) char events[4096];
    ssize_t length = read(m_watch, events, sizeof events);
    for (auto* event = reinterpret_cast<fanotify_event_metadata*>(events); FAN_EVENT_OK(event, length);
         event = FAN_EVENT_NEXT(event, length)) {
        // An event without a descriptor, such as a queue overflow, has no open to answer.
        if (event->fd < 0) continue;
        std::error_code error;
        // With `error` given, a link that cannot be read yields an empty path instead of an
        // exception that would end the thread.
        seen(event->fd, std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(event->fd), error));
        const fanotify_response allow{.fd = event->fd, .response = FAN_ALLOW};
        std::ignore = write(m_watch, &allow, sizeof allow);
        // The answer names the event by this descriptor, so it is closed only after the write.
        close(event->fd);
    }
}

bool mayWatch(const OpenWatch& watch) {
    if (watch) return true;
    skipOrFail("this process may not watch what others open");
    return false;
}

unsigned modeOf(int fd) {
    struct stat status {};
    fstat(fd, &status);
    // Drops the file type: 0100644 becomes 0644.
    return status.st_mode & 07777;
}

}  // namespace support
