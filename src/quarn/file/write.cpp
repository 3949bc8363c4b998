#include "quarn/file/write.h"

#include "platform/file.h"
#include "quarn/file/file.h"
#include "quarn/file/narrowpath.h"
#include "quarn/text/bytes.h"
#include "quarn/text/print.h"

namespace quarn {

int writeToFile(const void* data, int len, int fd) {
    if (!data || len <= 0 || fd < 0) return -1;
    return platform::writeAll(fd, data, len) ? len : -2;
}

int writeToFile(const std::string& data, int fd) { return writeToFile(data.data(), lengthOf(data), fd); }

int writeFile(const char* data, int nSize, const std::wstring& path) {
    if (!data || nSize < 0) return -1;
    int fd = -1;
    const int opened = locateFile(path, false, true, 0, SEEK_SET, &fd);
    if (opened == -2) return -2;
    if (opened < 0) {
        print("locate file %ls error %d\n", path, opened);
        return -3;
    }
    platform::Descriptor file(fd);
    if (!platform::writeAll(fd, data, nSize)) return -4;
    const auto status = platform::fileStatus(fd);
    if (!status) return -5;
    if (status->st_size > nSize && !platform::resizeFile(fd, nSize)) return -6;
    return file.close() ? 0 : -4;
}

int writeFile(const char* data, int nSize, const std::string& path) {
    return detail::withWidePath(path, [&](const std::wstring& wide) { return writeFile(data, nSize, wide); });
}

int writeFile(const std::string& data, const std::wstring& path) {
    return writeFile(data.data(), lengthOf(data), path);
}
int writeFile(const std::string& data, const std::string& path) { return writeFile(data.data(), lengthOf(data), path); }

}  // namespace quarn
