#include "platform/descriptor.h"

#include <unistd.h>

namespace platform {

int closeDescriptor(int fd) { return ::close(fd); }

}  // namespace platform
