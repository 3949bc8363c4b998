#pragma once

#include <optional>
#include <string>

#include "platform/descriptor.h"
#include "platform/file.h"

namespace platform {

/// A hidden name, which nothing else uses, for what is there only for a while.
std::wstring spareName();
/// `spareName` in the folder of `target`.
std::wstring spareNameBeside(const std::wstring& target);

/// A file that is written under a spare name beside its target and takes the target's place in one step, so that
/// the target is always whole: old or new. It is removed again unless committed, or unless a commit finds that its
/// name no longer holds the file written. Where `create` made it, only that file is removed, whatever else is later
/// put at its name.
class StagedFile {
public:
    /// Only chooses the name; the file is made by `create`, or by a writer that opens it by its name.
    explicit StagedFile(std::wstring target);
    /// Stages the entry `name` of the open folder `folder`, which must stay open for as long as the object lives.
    /// Its file is made by `create`, and the names are reached only through `folder`.
    StagedFile(int folder, std::string name);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    /// Both empty for a file staged in an open folder.
    const std::wstring& path() const { return m_path; }
    const std::wstring& target() const { return m_target; }

    /// Creates the staged file for writing, never through a link nor where anything has its name, with `permissions`
    /// less the umask.
    Descriptor create(unsigned permissions = kNewFilePermissions);

    /// Flushes `file`, through which the staged file was written, closes it and renames the file over the target.
    /// Fails when the name no longer holds that file. False leaves the target as it was.
    bool commit(Descriptor file);
    /// `commit`, but only to a target's name that nothing has: false leaves whatever has it as it is.
    bool commitAsNew(Descriptor file);
    /// `commit` of a file that its writer opened by name. Only a regular file at the name is taken, never one that a
    /// link leads to, and a pipe there is not waited for. A file that the caller may neither read nor write is taken
    /// unflushed.
    bool commit();
    /// Renames what the name holds over the target, opening nothing, while it is still `made`: what the caller put
    /// there, of any kind, such as a second name of a link or of a file that the caller may not read. Fails when the
    /// name holds anything else, which stays. False leaves the target as it was.
    bool commit(const FileIdentity& made);

private:
    enum class Replace { target, nothing };

    /// Closes `file`, the flushed staged file, and renames it to the target, unless its name holds another file.
    bool replaceTarget(Descriptor file, Replace replace);

    std::wstring m_target;
    std::wstring m_path;
    /// Where the names below are looked up: an open folder, or the current one for paths.
    int m_folder;
    std::string m_nativeTarget;
    std::string m_nativePath;
    bool m_bRemove = true;
    /// What `create` made.
    std::optional<FileIdentity> m_made;
};

}  // namespace platform
