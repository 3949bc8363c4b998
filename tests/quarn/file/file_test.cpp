#include "quarn/file/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "quarn/file/read.h"
#include "quarn/file/write.h"
#include "support/support.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using namespace support;
using testing::ElementsAreArray;

constexpr const char* kUnreadableName = "\x80";

class File : public InTempFolder {
    void TearDown() override { EXPECT_EQ(openDescriptors(), m_descriptors); }
    const std::size_t m_descriptors = openDescriptors();
};

TEST_F(File, OpensAtAPosition) {
    put("f", "0123456789");
    const struct {
        long long offset;
        int origin;
        long long position;
    } cases[] = {{0, 0, 0}, {3, 0, 3}, {3, 1, 3}, {0, 2, 10}, {-4, 2, 6}, {5'000'000'000, 0, 5'000'000'000}};
    for (const auto& row : cases) {
        int fd = -1;
        long long position = -1, size = -1;
        ASSERT_EQ(locateFile64(L"f", true, false, true, row.offset, row.origin, &fd, &position, &size), 0);
        EXPECT_EQ(position, row.position);
        EXPECT_EQ(size, 10);
        EXPECT_EQ(getFileSize64(fd), 10);
        EXPECT_EQ(lseek(fd, 0, SEEK_CUR), row.position);
        EXPECT_EQ(closeFile(fd), 0);
    }
}

TEST_F(File, OpeningFailsWithTheCodeOfItsStep) {
    put("d/f", "abc");
    int fd = -1;
    long long size = 0;
    EXPECT_EQ(locateFile(L"d\\f", false, false, 0, 0, &fd), -1);
    EXPECT_EQ(locateFile(L"d\\f\\g", false, true, 0, 0, &fd), -2);
    EXPECT_EQ(locateFile(L"missing", true, false, 0, 0, &fd), -3);
    EXPECT_EQ(locateFile(L"d", true, false, 0, 0, &fd), -3);
    EXPECT_EQ(locateFile64(L"d\\f", true, false, -4, 2, &fd, nullptr, &size), -5);
    EXPECT_EQ(locateFile("d\\f", true, false, -1, 0, &fd), -106);
    EXPECT_EQ(locateFile(kUnreadableName, true, false, 0, 0, &fd), -1);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(getFileSize64(L"missing"), -1);
}

TEST_F(File, WritingMakesFoldersAndReplacesTheWholeContent) {
    EXPECT_EQ(writeFile(std::string(100, 'x'), "\xD6\xD0\\new/f"), 0);
    EXPECT_EQ(writeFile("short", L"中\\new\\f"), 0);
    EXPECT_EQ(contentOf("中/new/f"), "short");
    EXPECT_EQ(writeFile("", withBackslashes(folder()) + L"\\中\\new\\f"), 0);
    EXPECT_EQ(getFileSize64("中/new/f"), 0);

    EXPECT_EQ(writeFile(nullptr, 1, L"f"), -1);
    EXPECT_EQ(writeFile("a", "中/new/f/g"), -102);
    EXPECT_EQ(printedBy([] { EXPECT_EQ(writeFile("a", L"中"), -3); }), "locate file 中 error -3\n");
    EXPECT_EQ(writeFile("a", fullFile().wstring()), -4);
}

TEST_F(File, WritesToADescriptor) {
    put("f", "old content");
    const std::string data = noise(150000);
    int fd = -1;
    ASSERT_EQ(locateFile64("f", false, true, true, 2, 0, &fd, nullptr, nullptr), 0);
    EXPECT_EQ(writeToFile(data, fd), 150000);
    EXPECT_EQ(writeToFile("", fd), -1);
    closeFile(fd);
    EXPECT_EQ(writeToFile(data, fd), -2);
    EXPECT_TRUE(contentOf("f") == std::string(2, '\0') + data);
}

TEST_F(File, ReadsRanges) {
    put("f", "0123456789");
    std::string data;
    EXPECT_EQ(readFile(L"f", -3, 2, 0, data, 0), 3);
    EXPECT_EQ(data, "789");
    EXPECT_EQ(readFile("f", 2, 0, 4, data, 4), 4);
    EXPECT_EQ(data, "2345");
    EXPECT_EQ(readFile(L"f", 11, 0, 4, data, 0), 0);
    EXPECT_EQ(data, "");
    EXPECT_EQ(readFile(L"f", data, 9), -104);
    EXPECT_EQ(readFile(kUnreadableName, data, 0), -102);
    EXPECT_EQ(readFile(L"f", nullptr, 0), -1);

    put("huge", "");
    fs::resize_file("huge", 5'000'000'000);
    EXPECT_EQ(readFile(L"huge", data, 0), -104);
    EXPECT_EQ(readFilePart(L"huge", 4'999'999'998, 0, 100, data), 0);
    EXPECT_EQ(data, std::string(2, '\0'));
    EXPECT_EQ(readFilePart("missing", 0, 0, 1, data), -101);
}

TEST_F(File, StreamsFullPiecesAndOneShorter) {
    const struct {
        int size, chunk;
        std::vector<int> pieces;
    } cases[] = {{200000, 65536, {65536, 65536, 65536, 3392}},
                 {200000, 100000, {100000, 100000}},
                 {130000, 40000, {40000, 40000, 40000, 10000}},
                 {10, 4096, {10}},
                 {0, 4096, {}}};
    for (const auto& row : cases) {
        put("f", noise(row.size));
        std::string received;
        std::vector<int> pieces;
        const auto collect = [&](const char* data, int length) {
            received.append(data, length);
            return pieces.emplace_back(length);
        };
        EXPECT_EQ(readFile64(L"f", row.chunk, collect), 0);
        EXPECT_THAT(pieces, ElementsAreArray(row.pieces));
        EXPECT_TRUE(received == noise(row.size));
    }
}

TEST_F(File, AStreamEndsAsItsCallbackSays) {
    put("f", noise(100000));
    int calls = 0;
    EXPECT_EQ(readFile64(L"f", 4096, [&](const char*, int) { return ++calls; }), 0);
    EXPECT_EQ(calls, 1);

    const auto refuseAll = [](const char*, int) { return -7; };
    const auto refuseLast = [](const char*, int length) { return length == 4096 ? length : -7; };
    const auto shrink = [](const char*, int length) { return fs::resize_file("f", 70000), length; };
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(readFile64("f", 4096, refuseAll), -104); }),
              "readFile64 funcOnOutput's nProcessedBytes = -7\n");
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(readFile64(L"f", 4096, refuseLast), -5); }), "");
    EXPECT_EQ(readFile64(L"f", 0, refuseAll), -1);
    EXPECT_EQ(readFile64(L"missing", 1, refuseAll), -2);
    EXPECT_EQ(readFile64(L"f", 4096, shrink), -3);

    int fd = -1;
    ASSERT_EQ(locateFile(L"f", true, false, 10, 0, &fd), 0);
    EXPECT_EQ(readFile64(fd, 4096, refuseLast, 8192), 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 8202);
    EXPECT_EQ(readFile64(fd, 4096, refuseLast, 5000), -4);
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(readFile64(fd, 4096, refuseAll, 0), -3); }),
              "readFile64 funcOnOutput error -7\n");
    EXPECT_EQ(closeFile(fd), 0);
}

TEST_F(File, AReadWithoutMemoryForItsBufferFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit leaves";
#endif
    put("huge", "");
    fs::resize_file("huge", 3'000'000'000);
    put("big", "");
    fs::resize_file("big", 48 << 20);
    const int fd = open("huge", O_RDONLY);
    const auto takeAll = [](const char*, int length) { return length; };
    std::string data;
    const struct {
        std::function<int()> read;
        int status;
    } cases[] = {{[&] { return readFile64(L"huge", 1 << 30, takeAll); }, 3},
                 {[&] { return readFile64("huge", 1 << 30, takeAll); }, 103},
                 {[&] { return readFile64(fd, INT_MAX, takeAll, 0); }, 2},
                 {[&] { return readFilePart(L"huge", 0, 0, INT_MAX, data); }, 2},
                 {[&] { return readFilePart("huge", 0, 0, INT_MAX, data); }, 102},
                 // The bytes are had, but not their copy in `data`.
                 {[&] { return readFile(L"huge", 0, 0, 48 << 20, data, 0); }, 105},
                 {[&] { return readFile("big", data, 0); }, 105}};
    for (const auto& row : cases) {
        EXPECT_EXIT(exitWithLittleMemory(row.read), testing::ExitedWithCode(row.status), "") << row.status;
    }
    close(fd);
}

TEST_F(File, RenamesOverAnExistingFileAndDeletes) {
    put("a", "new");
    put("b", "old");
    EXPECT_EQ(renameFile("a", "b"), 0);
    EXPECT_EQ(contentOf("b"), "new");
    EXPECT_EQ(renameFile(L"a", L"b"), -1);

    struct stat status;
    int inode = -1;
    ASSERT_EQ(stat("b", &status), 0);
    EXPECT_EQ(getFileInode(".\\b", &inode), 0);
    EXPECT_EQ(inode, static_cast<int>(status.st_ino & 0xFFFF));

    EXPECT_EQ(deleteFile("b"), 0);
    EXPECT_EQ(deleteFile(L"b"), -1);
    EXPECT_EQ(getFileInode("b", &inode), -1);
}

TEST_F(File, FullPathsHoldUpTo259Characters) {
    std::string full;
    EXPECT_EQ(getFullPath("/a/../\xD6\xD0", full), 0);
    EXPECT_EQ(full, "\\中");
    EXPECT_EQ(getFullPath('/' + std::string(258, 'x'), full), 0);
    EXPECT_EQ(getFullPath('/' + std::string(259, 'x'), full), -2);
    EXPECT_EQ(getFullPath(kUnreadableName, full), -1);
}

}  // namespace
}  // namespace quarn
