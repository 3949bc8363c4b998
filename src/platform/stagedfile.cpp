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

/// A regular file that is `path` itself, open for reading, or for writing where only that is allowed, or else as a
/// name alone. Not blocking, for the open of a pipe would wait for its other end.
Descriptor openRegularFile(const std::wstring& path) {
    const std::string native = nativePath(path);
    Descriptor file;
    for (const int access : {O_RDONLY, O_WRONLY, O_PATH}) {
        file = Descriptor(TEMP_FAILURE_RETRY(::open(native.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)));
        if (file || errno != EACCES) break;
    }
    struct stat status;
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return file;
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

bool StagedFile::commit(Descriptor file) { return file && ::fsync(file.get()) == 0 && replaceTarget(std::move(file)); }

bool StagedFile::commit() {
    Descriptor file = openRegularFile(m_path);
    // A file that the caller may neither read nor write opens as a name alone, which cannot be flushed; it holds no
    // writes of the caller's, as a link that keeps an earlier file.
    const bool flushable = file && (::fcntl(file.get(), F_GETFL) & O_PATH) == 0;
    if (!file || (flushable && ::fsync(file.get()) != 0)) return false;
    return replaceTarget(std::move(file));
}

bool StagedFile::replaceTarget(Descriptor file) {
    // Whoever may rename the staged file may have put something else at its name, which is not ours to remove.
    if (!isNameOf(m_path, file.get())) {
        m_bRemove = false;
        return false;
    }
    if (!file.close() || std::rename(nativePath(m_path).c_str(), nativePath(m_target).c_str()) != 0) return false;
    m_bRemove = false;
    return true;
}

}  // namespace platform
