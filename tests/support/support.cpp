/*
 * Gives tests their surroundings: temporary folders, environment variables, resource limits, files
 * and the output of commands. The scoped types save the process's old state when made and put it
 * back when destroyed, so nested ones must end in reverse order. That state belongs to the whole
 * process, not to one thread.
 */
#include "support/support.h"

#include <malloc.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

namespace {

void setVariable(const char* name, const char* value) {
    // Null removes the variable, which is not the same as setting it to an empty text.
    value ? setenv(name, value, 1) : unsetenv(name);
    tzset();  // The one variable that the C library reads only once.
}

}  // namespace

TempFolder::TempFolder(const fs::path& parent) {
    std::string name = parent / "varnelt-test-XXXXXX";
    if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), name);
    // Links in the parent's path are resolved, so that the path equals what the system reports for
    // the folder.
    m_path = fs::canonical(name);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

InTempFolder::InTempFolder() : m_previous(fs::current_path()) { fs::current_path(folder()); }

InTempFolder::~InTempFolder() {
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : m_name(name) {
    // Stays unset when there was no such variable, so that the destructor removes it again.
    if (const char* previous = getenv(name)) m_previous = previous;
    setVariable(name, value);
}

ScopedVariable::~ScopedVariable() { setVariable(m_name, m_previous ? m_previous->c_str() : nullptr); }

// By default SIGXFSZ would kill the process; ignored, it lets the write fail with EFBIG.
FileSizeLimit::FileSizeLimit(std::size_t size) : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &m_previousLimit);
    // Only the soft limit changes, as an unprivileged process could not raise a lowered hard limit
    // again.
    const rlimit limit{size, m_previousLimit.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previousLimit);
    std::signal(SIGXFSZ, m_previousHandler);
}

DescriptorLimit::DescriptorLimit(rlim_t limit) {
    getrlimit(RLIMIT_NOFILE, &m_previous);
    const rlimit changed{limit, m_previous.rlim_max};
    EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &changed), 0);
}

DescriptorLimit::~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_previous); }

// Never returns, so it must run in a process that the test can lose, such as a death test's child.
void exitWithLittleMemory(const std::function<int()>& call) {
#ifdef __GLIBC__
    // The room left must not hang on what the process did before: each large block is mapped on its own and unmapped
    // when freed, and the free top of the heap, which would count as used, is given back before the size is read.
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
    mallopt(M_TOP_PAD, 0);
    malloc_trim(0);
#endif
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // Leaves 64 MiB beyond what is mapped now: 10000 pages of 4096 bytes give 40960000 + 67108864
    // = 108068864.
    limit.rlim_cur = pages * sysconf(_SC_PAGESIZE) + (64 << 20);
    setrlimit(RLIMIT_AS, &limit);
    // An exit status holds 0 to 255, so a negative error code is turned round: -9 exits with 9.
    std::_Exit(-call());
}

std::wstring withBackslashes(const fs::path& path) {
    std::wstring wide = path.wstring();
    std::ranges::replace(wide, L'/', L'\\');
    return wide;
}

std::string contentOf(const fs::path& file) {
    const std::ifstream stream(file, std::ios::binary);
    EXPECT_TRUE(stream) << "cannot open " << file;
    std::ostringstream content;
    content << stream.rdbuf();
    return content.str();
}

void put(const fs::path& file, std::string_view content) {
    // A bare name has an empty parent path, which cannot be created.
    if (file.has_parent_path()) fs::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary);
    // The flush brings a failed write out here; in the stream's destructor it would go unnoticed.
    EXPECT_TRUE(stream << content << std::flush) << "cannot write " << file;
}

fs::path fullFile() {
    // Every write to /dev/full fails with ENOSPC. The link is made in the current folder, and a
    // second call there throws because the name is taken.
    fs::create_symlink("/dev/full", "full");
    return "full";
}

std::string noise(std::size_t size, unsigned seed) {
    // The standard fixes this generator's sequence, so one seed gives the same bytes on each run.
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

std::string toHex(std::string_view bytes) {
    std::string digits;
    // Unsigned, so that bytes from 0x80 up do not give a negative index: 0xA5 gives digits 10 and
    // 5, "a5".
    for (const unsigned char byte : bytes) digits += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 0xF]};
    return digits;
}

std::string fromHex(std::string_view digits) {
    std::string bytes;
    for (std::size_t at = 0; at < digits.size(); at += 2) {
        // Takes either case; a pair such as "zz" throws std::invalid_argument.
        bytes += static_cast<char>(std::stoi(std::string(digits.substr(at, 2)), nullptr, 16));
    }
    return bytes;
}

std::string printedBy(const std::function<void()>& action) {
    // GoogleTest allows one capture of a stream at a time, so `action` must not call printedBy
    // itself.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

std::string errorsPrintedBy(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

std::string outputOf(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "re");
    if (!pipe) throw std::system_error(errno, std::generic_category(), command);
    std::string output;
    char piece[4096];
    while (const std::size_t count = std::fread(piece, 1, sizeof piece, pipe)) output.append(piece, count);
    // Comes after the end of the output, as a command with a full pipe would not finish. A status
    // other than zero fails the test, but the output is still returned.
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

// Counts the descriptor that the listing itself opens, so with only 0, 1 and 2 open it gives 4.
// Compare two counts instead of trusting one.
std::size_t openDescriptors() { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); }

// Both macros return from this function only, so the caller has to leave the test itself.
void skipOrFail(const std::string& why) {
    const char* ci = std::getenv("CI");
    if (ci && std::string_view(ci) == "true") FAIL() << why;
    GTEST_SKIP() << why;
}

}  // namespace support
