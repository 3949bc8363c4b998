#include "platform/stagedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/random.h"

namespace platform {
namespace {

/// A regular file that is `path` itself. Not blocking, for the open of a pipe would wait for its writer.
Descriptor openRegularFile(const std::wstring& path) {
    Descriptor file(
        TEMP_FAILURE_RETRY(::open(nativePath(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)));
    struct stat status;
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return file;
}

/// Whether the name `path` itself, not what a link there leads to, is the open file `fd`.
bool isNameOf(const std::wstring& path, int fd) {
    struct stat named, open;
    return ::lstat(nativePath(path).c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

}  // namespace

// The spare name does not contain the target's, which may already be as long as a name can be.
std::wstring spareNameBeside(const std::wstring& target) {
    return folderPrefix(target) + L"." + randomHexDigits(16) + L".tmp";
}

StagedFile::StagedFile(std::wstring target) : m_target(std::move(target)), m_path(spareNameBeside(m_target)) {}

StagedFile::~StagedFile() {
    if (m_bRemove) removeFile(m_path);
}

bool StagedFile::commit(Descriptor file) {
    if (!file || ::fsync(file.get()) != 0) return false;
    // Whoever may rename the staged file may have put something else at its name, which is not ours to remove.
    if (!isNameOf(m_path, file.get())) {
        m_bRemove = false;
        return false;
    }
    if (!file.close() || std::rename(nativePath(m_path).c_str(), nativePath(m_target).c_str()) != 0) return false;
    m_bRemove = false;
    return true;
}

bool StagedFile::commit() { return commit(openRegularFile(m_path)); }

}  // namespace platform
