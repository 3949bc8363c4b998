// A file system that reports a failed write only when the file is closed, as no local one does.
//
// Include this in one source file of a test program, and link that with `--wrap=close`.
#pragma once

#include <fcntl.h>

namespace support {

/// Makes closing a write-only descriptor fail for as long as the object lives.
struct FailingClose {
    FailingClose() { active = true; }
    FailingClose(const FailingClose&) = delete;
    FailingClose& operator=(const FailingClose&) = delete;
    ~FailingClose() { active = false; }

    static inline bool active = false;
};

}  // namespace support

extern "C" int __real_close(int fd);
extern "C" int __wrap_close(int fd) {
    const bool fails = support::FailingClose::active && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY;
    return __real_close(fd) != 0 || fails ? -1 : 0;
}
