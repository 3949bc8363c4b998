#include "platform/stagedfile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/random.h"

namespace platform {
namespace {

/// A regular file that is the entry `name` of `folder` itself, open for reading, or for writing where only that is
/// allowed, or else as a name alone. Not blocking, for the open of a pipe would wait for its other end.
Descriptor openRegularFile(int folder, const std::string& name) {
    Descriptor file;
    for (const int access : {O_RDONLY, O_WRONLY, O_PATH}) {
        file = Descriptor(
            TEMP_FAILURE_RETRY(::openat(folder, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)));
        if (file || errno != EACCES) break;
    }
    struct stat status;
    if (!file || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
    return file;
}

}  // namespace

// The spare name does not contain the target's, which may already be as long as a name can be.
std::wstring spareName() { return L"." + randomHexDigits(16) + L".tmp"; }

std::wstring spareNameBeside(const std::wstring& target) { return folderPrefix(target) + spareName(); }

StagedFile::StagedFile(std::wstring target)
    : m_target(std::move(target)),
      m_path(spareNameBeside(m_target)),
      m_folder(AT_FDCWD),
      m_nativeTarget(nativePath(m_target)),
      m_nativePath(nativePath(m_path)) {}

StagedFile::StagedFile(int folder, std::string name)
    : m_folder(folder), m_nativeTarget(std::move(name)), m_nativePath(nativePath(spareName())) {}

StagedFile::~StagedFile() {
    // Whoever may rename the staged file may have put something else at its name, which is not ours to remove.
    if (m_bRemove && (!m_made || identityOf(m_folder, m_nativePath) == m_made)) {
        std::ignore = ::unlinkat(m_folder, m_nativePath.c_str(), 0);
    }
}

Descriptor StagedFile::create(unsigned permissions) {
    Descriptor file(TEMP_FAILURE_RETRY(
        ::openat(m_folder, m_nativePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions)));
    struct stat status;
    // Without its identity, the file is removed by its name alone.
    if (!file || ::fstat(file.get(), &status) != 0) return {};
    m_made = identityOf(status);
    return file;
}

bool StagedFile::commit(Descriptor file) {
    return file && ::fsync(file.get()) == 0 && replaceTarget(std::move(file), Replace::target);
}

bool StagedFile::commitAsNew(Descriptor file) {
    return file && ::fsync(file.get()) == 0 && replaceTarget(std::move(file), Replace::nothing);
}

bool StagedFile::commit() {
    Descriptor file = openRegularFile(m_folder, m_nativePath);
    // A file that the caller may neither read nor write opens as a name alone, which cannot be flushed; it holds no
    // writes of the caller's, as a link that keeps an earlier file.
    const bool flushable = file && (::fcntl(file.get(), F_GETFL) & O_PATH) == 0;
    if (!file || (flushable && ::fsync(file.get()) != 0)) return false;
    return replaceTarget(std::move(file), Replace::target);
}

bool StagedFile::commit(const FileIdentity& made) {
    // Whoever may rename the staged entry may have put something else at its name, which is not ours to remove.
    if (identityOf(m_folder, m_nativePath) != made) {
        m_bRemove = false;
        return false;
    }
    if (::renameat(m_folder, m_nativePath.c_str(), m_folder, m_nativeTarget.c_str()) != 0) return false;
    m_bRemove = false;
    return true;
}

bool StagedFile::replaceTarget(Descriptor file, Replace replace) {
    // Whoever may rename the staged file may have put something else at its name, which is not ours to remove.
    if (!isEntryOf(m_folder, m_nativePath, file.get())) {
        m_bRemove = false;
        return false;
    }
    if (!file.close()) return false;
    const char* const from = m_nativePath.c_str();
    const char* const to = m_nativeTarget.c_str();
    bool renamed = false;
    if (replace == Replace::target) {
        renamed = ::renameat(m_folder, from, m_folder, to) == 0;
    } else if (::renameat2(m_folder, from, m_folder, to, RENAME_NOREPLACE) == 0) {
        renamed = true;
    } else if (errno == EINVAL) {
        // A file system that cannot look and rename in one step.
        struct stat status;
        renamed = ::fstatat(m_folder, to, &status, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
                  ::renameat(m_folder, from, m_folder, to) == 0;
    }
    if (renamed) m_bRemove = false;
    return renamed;
}

}  // namespace platform
