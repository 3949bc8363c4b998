// What most tests need. None of it uses the code under test.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace support {

/// A fixture whose tests run with a new, empty temporary folder as their current folder.
class InTempFolder : public testing::Test {
protected:
    InTempFolder();
    ~InTempFolder() override;

    /// Absolute, and free of links.
    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

/// Fails the test when the file does not open.
std::string contentOf(const std::filesystem::path& file);
/// Writes a file, and makes its folder.
void put(const std::filesystem::path& file, std::string_view content);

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

}  // namespace support
