#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/records.h"
#include "quarn/output.h"

namespace quarn {

/// Decides whether an entry goes in, and may change `name`; an empty one falls back to the path below the source
/// folder. Leaving out a folder does not leave out what it holds.
using FuncOnTarEntry = std::function<bool(const std::wstring& path, const struct _stat64& status, std::wstring& name)>;

/// Writes what lies below one source folder as a tar archive in the old GNU form, through a callback.
///
/// Entry names are UTF-8 and keep their backslashes, which is how panels expect them. Folders are walked in name order,
/// without those whose name begins with '.'. A link to a file is stored as that file, a link to a folder as an empty
/// folder.
///
/// An add stops at its first failure, which may leave half an entry in the output. The failures of an entry are:
/// -101 it does not fit a header (a name that does not convert or has more than 100 bytes, a size of 2 GiB or more, a
/// kind other than file, folder or character device), -102 the header was refused, -103 the content was not read and
/// taken in exactly the size of the header, -104 the padding was refused.
class CTarWriter {
public:
    CTarWriter() = default;
    /// Stays not initialised where `init` fails.
    CTarWriter(const std::wstring& sourceDir, FuncOnOutput funcOnOutput, FuncOnTarEntry funcFilter = nullptr);
    virtual ~CTarWriter() = default;

    /// The folder need not exist yet.
    /// Returns 0, -1 no folder or no output, -2 its absolute path cannot be formed, -3 that path is empty.
    int init(const std::wstring& sourceDir, FuncOnOutput funcOnOutput, FuncOnTarEntry funcFilter = nullptr);

    /// Returns 0, -1 not initialised, -2 the source folder cannot be walked, or the first failure of `addFile`.
    int addAll(bool bRecursive);

    /// Adds a file or folder; a relative path starts at the source folder.
    /// Returns 0, -1 not initialised, -2 an empty path, -3 it has no status, -5 its absolute path cannot be formed, -6
    /// it is not below the source folder, -7 a folder cannot be walked, or an entry's failure.
    int addFile(const std::wstring& path, bool bRecursive);

    /// Adds `size` bytes. `reader` is handed a buffer and the number of bytes still missing, at most 65536; it fills
    /// the buffer although it is const, and returns the count.
    /// Returns 0, -1 not initialised, -2 a bad argument or the header was refused, -4 the padding was, -5 the reader
    /// gave nothing, -6 it gave too much or the content was refused.
    int addStream(const std::wstring& name, int size, FuncOnOutput reader);

    /// Writes the two closing blocks, unless nothing was written. Returns 0, -1 not initialised, -7 they were refused.
    int finish();

private:
    /// Adds all that lies below a folder.
    int addContents(const std::wstring& folder);
    /// Adds one entry. Returns 0, or its failure as -1 to -4.
    int addFile(const std::wstring& path, const struct _stat64& status);
    /// False unless exactly `size` bytes were read and taken.
    bool writeContent(const std::wstring& path, std::int64_t size);
    bool writePadding(std::int64_t size);
    /// Returns what the output returns.
    int write(const void* data, int length);

    std::wstring m_wsBaseDir;  ///< Absolute, with a backslash at its end.
    std::size_t m_nPrefixLen = 0;
    std::int64_t m_nWritten = 0;
    FuncOnOutput m_funcOnOutput;  ///< Empty while not initialised.
    FuncOnTarEntry m_funcFilter;
};

}  // namespace quarn
