#pragma once

#include <string>

#include "platform/descriptor.h"

namespace package {

/// Writes a plain ZIP archive of deflated entries. After a failure the file is unusable.
class ZipWriter {
public:
    /// Creates or empties the file.
    explicit ZipWriter(const std::wstring& path);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;
    ~ZipWriter() { close(); }

    /// Adds a file with its time of writing. The name must not be empty; a '\' in it becomes '/'.
    bool add(const std::wstring& name, const std::wstring& sourcePath);
    /// True when the file was created and every byte of the archive has reached it.
    bool close();

private:
    platform::Descriptor m_file;
    bool m_failed = false;  ///< minizip forgets some failed writes, so they are noted here.
    void* m_archive = nullptr;
};

}  // namespace package
