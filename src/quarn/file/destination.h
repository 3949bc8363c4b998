// The file that a file-to-file function writes. Not part of the public interface.
#pragma once

#include <string>

#include "platform/descriptor.h"
#include "platform/stagedfile.h"

namespace quarn::detail {

class Destination {
public:
    enum class Mode {
        Replace,    ///< The file is emptied first, and removed again unless committed. Its folder must exist.
        Overwrite,  ///< The file is written from its start and stays whatever happens. A missing folder is made.
    };

    /// Does not open a `path` that leads to the file `source`, which writing would destroy.
    Destination(const std::wstring& source, std::wstring path, Mode mode);
    /// Takes `file`, which its caller created at `path`, and removes it again unless committed.
    Destination(std::wstring path, platform::Descriptor file);
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;
    ~Destination();

    /// Whether the file is open.
    explicit operator bool() const { return static_cast<bool>(m_file); }

    /// Returns as `writeToFile`, but 0 for a length of 0.
    int write(const void* data, int length);

    /// Cuts the file to what was written, and closes it. False when data may have been lost.
    bool commit();
    /// Cuts the file to what was written, and has `staged`, whose file it is, take its target's place with it; what
    /// stands at its name is then for `staged` to remove. False when data may have been lost or the target was not
    /// replaced.
    bool commit(platform::StagedFile& staged);

private:
    std::wstring m_path;
    platform::Descriptor m_file;
    long long m_llWritten = 0;
    bool m_bRemove = false;
};

}  // namespace quarn::detail
