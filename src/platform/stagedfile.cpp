#include "platform/stagedfile.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/random.h"

namespace platform {

// The spare name does not contain the target's, which may already be as long as a name can be.
std::wstring spareNameBeside(const std::wstring& target) {
    return folderPrefix(target) + L"." + randomHexDigits(16) + L".tmp";
}

StagedFile::StagedFile(std::wstring target) : m_target(std::move(target)), m_path(spareNameBeside(m_target)) {}

StagedFile::~StagedFile() { removeFile(m_path); }

bool StagedFile::commit() {
    const Descriptor file = openFile(m_path, {.read = true});
    return file && ::fsync(file.get()) == 0 &&
           std::rename(nativePath(m_path).c_str(), nativePath(m_target).c_str()) == 0;
}

}  // namespace platform
