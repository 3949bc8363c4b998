#pragma once

#include <string>

#include "platform/descriptor.h"

namespace platform {

/// A hidden name in the folder of `target`, which nothing else uses.
std::wstring spareNameBeside(const std::wstring& target);

/// A file that is written under a spare name beside its target and takes the target's place in one step, so that
/// the target is always whole: old or new. It is removed again unless committed, or unless a commit finds that its
/// name no longer holds the file written.
class StagedFile {
public:
    /// Only chooses the name; the caller creates the file.
    explicit StagedFile(std::wstring target);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    const std::wstring& path() const { return m_path; }
    const std::wstring& target() const { return m_target; }

    /// Flushes `file`, through which the staged file was written, closes it and renames the file over the target.
    /// Fails when the name no longer holds that file. False leaves the target as it was.
    bool commit(Descriptor file);
    /// `commit` of a file that its writer opened by name. Only a regular file at the name is taken, never one that a
    /// link leads to, and a pipe there is not waited for. A file that the caller may neither read nor write is taken
    /// unflushed.
    bool commit();

private:
    /// Closes `file`, the flushed staged file, and renames it over the target, unless its name holds another file.
    bool replaceTarget(Descriptor file);

    std::wstring m_target;
    std::wstring m_path;
    bool m_bRemove = true;
};

}  // namespace platform
