#include "platform/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

int closeDescriptor(int fd) { return ::close(fd); }

bool closeDuplicate(int fd) {
    const int duplicate = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return duplicate >= 0 && closeDescriptor(duplicate) == 0;
}

}  // namespace platform
