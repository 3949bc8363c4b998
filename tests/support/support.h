// What most tests need. None of it uses the code under test.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace support {

/// Milliseconds to wait for what is sure to come, on a machine of any load.
inline constexpr int kPatience = 120'000;

/// A new, empty folder that is removed again with all that it holds.
class TempFolder {
public:
    explicit TempFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    /// Absolute, and free of links.
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// A fixture whose tests run with a new, empty temporary folder as their current folder.
class InTempFolder : public testing::Test {
protected:
    InTempFolder();
    ~InTempFolder() override;

    const std::filesystem::path& folder() const { return m_folder.path(); }

private:
    std::filesystem::path m_previous;
    TempFolder m_folder;
};

/// Sets an environment variable, or with null removes it, for as long as the object lives.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    const char* m_name;
    std::optional<std::string> m_previous;
};

/// Makes every write beyond `size` bytes of a file fail, as on a full disk, for as long as the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t size);
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    ~FileSizeLimit();

private:
    rlimit m_previousLimit{};
    void (*m_previousHandler)(int);
};

/// Sets the limit on descriptor numbers for as long as it lives.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit);
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    ~DescriptorLimit();

private:
    rlimit m_previous{};
};

/// Ends the process with `-call()` as its exit status, calling it when the address space has only a little room
/// left. For a death test, where a sanitizer, which reserves much address space, is not at work.
[[noreturn]] void exitWithLittleMemory(const std::function<int()>& call);

/// An ASCII path as the library builds it: wide, with backslashes.
std::wstring withBackslashes(const std::filesystem::path& path);

/// Fails the test when the file does not open.
std::string contentOf(const std::filesystem::path& file);
/// Writes a file, and makes its folder.
void put(const std::filesystem::path& file, std::string_view content);
/// Makes "full" in the current folder, a file that takes no bytes, and gives that name. It is a link to /dev/full, so
/// that code which wrongly removes or replaces its output cannot harm the device.
std::filesystem::path fullFile();

/// Bytes that do not compress; the same for the same seed.
std::string noise(std::size_t size, unsigned seed = 1);
std::string toHex(std::string_view bytes);
std::string fromHex(std::string_view digits);

/// What `action` writes to standard output, or to standard error.
std::string printedBy(const std::function<void()>& action);
std::string errorsPrintedBy(const std::function<void()>& action);

/// The standard output of a shell command. Fails the test unless the command succeeds.
std::string outputOf(const std::string& command);

/// How many descriptors the process has open.
std::size_t openDescriptors();

/// Skips the current test for `why`, or fails it when the environment has CI=true, where nothing may be skipped.
void skipOrFail(const std::string& why);

}  // namespace support
