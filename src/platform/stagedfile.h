#pragma once

#include <string>

namespace platform {

/// A hidden name in the folder of `target`, which nothing else uses.
std::wstring spareNameBeside(const std::wstring& target);

/// A file that is written under a spare name beside its target and takes the target's place in one step, so that
/// the target is always whole: old or new. It is removed again unless committed.
class StagedFile {
public:
    /// Only chooses the name; the caller creates the file.
    explicit StagedFile(std::wstring target);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    const std::wstring& path() const { return m_path; }
    const std::wstring& target() const { return m_target; }

    /// Flushes the file to disk and renames it over the target. False leaves the target as it was.
    bool commit();

private:
    std::wstring m_target;
    std::wstring m_path;
};

}  // namespace platform
