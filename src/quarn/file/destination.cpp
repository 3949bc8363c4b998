#include "quarn/file/destination.h"

#include <utility>

#include "platform/file.h"
#include "platform/folder.h"
#include "quarn/file/write.h"

namespace quarn::detail {

Destination::Destination(const std::wstring& source, std::wstring path, Mode mode) : m_path(std::move(path)) {
    const bool replace = mode == Mode::Replace;
    if (platform::isSameFile(source, m_path)) return;
    if (!replace && !platform::makeParentFolders(m_path)) return;
    m_file = platform::openFile(m_path, {.write = true, .truncate = replace});

    // A device or a pipe holds no partial result, and is not ours to remove.
    const auto status = platform::fileStatus(m_file.get());
    m_bRemove = replace && status && platform::isRegularFile(*status);
    // A source that was missing may have come into being just now, and would be read as empty.
    if (platform::isSameFile(source, m_path)) m_file.close();
}

Destination::Destination(std::wstring path, platform::Descriptor file)
    : m_path(std::move(path)), m_file(std::move(file)), m_bRemove(static_cast<bool>(m_file)) {}

Destination::~Destination() {
    m_file.close();
    if (m_bRemove) platform::removeFile(m_path);
}

int Destination::write(const void* data, int length) {
    if (length == 0) return 0;
    const int written = writeToFile(data, length, m_file.get());
    if (written > 0) m_llWritten += written;
    return written;
}

bool Destination::commit() {
    if (!platform::cutTail(m_file.get(), m_llWritten) || !m_file.close()) return false;
    m_bRemove = false;
    return true;
}

bool Destination::commit(platform::StagedFile& staged) {
    // Only the staged file knows whether its name still holds what was written, and so whether to remove it.
    m_bRemove = false;
    return platform::cutTail(m_file.get(), m_llWritten) && staged.commit(std::move(m_file));
}

}  // namespace quarn::detail
