#include "quarn/file/folder.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "quarn/file/drives.h"
#include "quarn/file/pathparts.h"
#include "support/support.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using namespace support;
using testing::ElementsAre;

TEST(PathParts, AreCutFromTheText) {
    const struct {
        std::string path, folder, name, base, extension;
    } cases[] = {
        {"a\\b/c.txt", "a\\b", "c.txt", "c", ".txt"},
        {"arc.tar.gz", "arc.tar.gz", "arc.tar.gz", "arc.tar", ".gz"},
        {"\\.profile", "", ".profile", "", ".profile"},
        {"x.d\\readme", "x.d", "readme", "readme", ""},
        {"dir\\", "dir", "", "", ""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(getFileDir(row.path), row.folder);
        EXPECT_EQ(getFileName(row.path), row.name);
        EXPECT_EQ(getFileNameNoExt(row.path), row.base);
        EXPECT_EQ(getFileExt(row.path), row.extension);
    }
    EXPECT_EQ(trimTrailingSlash(" a/b// "), "a/b");
    EXPECT_EQ(trimTrailingSlash(L"///"), L"/");
    EXPECT_EQ(trimTrailingSlash(L"a\\"), L"a\\");
    EXPECT_EQ(normalizePath("\\\\host\\share\\"), "/host/share");
    EXPECT_EQ(normalizePath("a// /../ c"), "a/../ c");
    EXPECT_EQ(normalizePath("/"), "");
}

class Folder : public InTempFolder {
protected:
    /// The entries that a walk reports, relative to `base`.
    std::vector<std::wstring> walk(const std::wstring& path, bool recursive, int expectedResult = 0) {
        const std::wstring base = withBackslashes(folder() / "tree/");
        std::vector<std::wstring> entries;
        const auto collect = [&](const std::wstring& entry, const struct _stat64&) {
            EXPECT_TRUE(entry.starts_with(base));
            EXPECT_EQ(withBackslashes(fs::current_path()), getFileDir(entry));
            entries.push_back(entry.substr(base.size()));
            return -1;
        };
        EXPECT_EQ(listDir64(path, recursive, collect), expectedResult);
        return entries;
    }

    void TearDown() override { EXPECT_EQ(fs::current_path(), folder()); }
};

TEST_F(Folder, IsMadeLevelByLevel) {
    put("file", "");
    EXPECT_TRUE(makeDir(L"x/y\\\\z\\"));
    EXPECT_TRUE(makeDir(folder() / "x/y/z/w"));
    EXPECT_TRUE(fs::is_directory("x/y/z/w"));
    EXPECT_TRUE(isDir("x\\y"));
    for (const char* bad : {"", "file", "file/x", "\x80"}) EXPECT_FALSE(makeDir(bad) || isDir(bad)) << bad;
}

TEST_F(Folder, IsWalkedInNameOrderWithoutDotFoldersOrLinks) {
    for (const char* file : {"tree/Z", "tree/a.txt", "tree/.hidden", "tree/.git/x", "tree/Sub/b", "outside/c"})
        put(file, "");
    fs::create_directory_symlink("../outside", "tree/link");
    const auto all = ElementsAre(L".hidden", L"a.txt", L"link", L"Sub", L"Sub\\b", L"Z");
    EXPECT_THAT(walk(withBackslashes(folder() / "tree"), true), all);
    EXPECT_THAT(walk(L"./tree", true), all);
    EXPECT_THAT(walk(L"tree", false), ElementsAre(L".hidden", L"a.txt", L"link", L"Sub", L"Z"));

    std::vector<std::wstring> found;
    const auto collect = [&](const std::wstring& parent, const WIN32_FIND_DATAW& entry) {
        const bool isFolder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        found.push_back(getFileName(parent) + L':' + entry.cFileName + (isFolder ? L"/" : L""));
    };
    EXPECT_EQ(listDir(L"tree", true, collect), 0);
    EXPECT_THAT(found, ElementsAre(L"tree:.hidden", L"tree:a.txt", L"tree:link/", L"tree:Sub/", L"Sub:b", L"tree:Z"));
}

TEST_F(Folder, AWalkThatFailsRestoresTheCurrentFolder) {
    for (const char* file : {"tree/a/x", "tree/a/z", "tree/b"}) put(file, "");
    fs::create_symlink("nowhere", "tree/a/y");
    EXPECT_THAT(walk(L"tree", true, -4), ElementsAre(L"a", L"a\\x", L"b"));
    EXPECT_THAT(walk(L"tree\\a", true, -4), ElementsAre(L"a\\x"));
    walk(L"tree\\b", true, -2);
    EXPECT_EQ(listDir64(L"tree", true, nullptr), -1);
    const auto raise = [](const std::wstring&, const struct _stat64&) -> int { throw std::runtime_error("stop"); };
    EXPECT_THROW(listDir64(L"tree", true, raise), std::runtime_error);
}

TEST_F(Folder, AWalkReachesEveryDepthWithFewDescriptors) {
    std::string chain = "tree";
    for (int depth = 0; depth < 100; ++depth) chain += "/d";
    put(chain + "/f", "");
    const DescriptorLimit few(64);
    EXPECT_EQ(walk(L"tree", true).size(), 101);

    // A level that cannot be listed leaves its entries out, and so fails the walk.
    std::vector<int> held;
    const auto takeEveryDescriptor = [&](const std::wstring&, const struct _stat64&) {
        while (held.empty() || held.back() >= 0) held.push_back(dup(0));
        return 0;
    };
    EXPECT_EQ(listDir64(L"tree", true, takeEveryDescriptor), -3);
    for (const int fd : held) close(fd);
}

TEST_F(Folder, TheNarrowWalkReportsUtf8) {
    put("中/😀", "12345");
    std::vector<std::string> entries;
    const auto collect = [&](const std::string& path, const struct _stat64& status) {
        entries.push_back(getFileName(path) + std::to_string(status.st_size));
        return 0;
    };
    EXPECT_EQ(listDir64("\xD6\xD0", true, collect), 0);
    EXPECT_THAT(entries, ElementsAre("😀5"));
    EXPECT_EQ(listDir64("\x80", true, collect), -2);
    EXPECT_EQ(listDir64("missing", true, collect), -3);
}

TEST_F(Folder, RemovalLeavesWhatLinksPointTo) {
    for (const char* file : {"tree/.cache/x", "tree/no\\name\xFF", "outside/keep"}) put(file, "");
    fs::create_directory_symlink("../outside", "tree/folder");
    fs::create_symlink("../outside/keep", "tree/file");
    fs::create_directory_symlink("outside", "link");
    EXPECT_TRUE(removeDir("tree\\"));
    EXPECT_TRUE(removeDir(L"link\\"));
    for (const char* bad : {"", "tree", "outside/keep"}) EXPECT_FALSE(removeDir(bad)) << bad;
    EXPECT_EQ(outputOf("find . -mindepth 1"), "./outside\n./outside/keep\n");
}

TEST(Drives, AreTheMountedFileSystems) {
    std::list<tagDRIVE_INFO_T> all;
    EXPECT_EQ(getDriveList(&all), std::stoi(outputOf("wc -l </proc/self/mounts")));
    const auto proc = std::ranges::find(all, "\\proc\\", &tagDRIVE_INFO_T::sRoot);
    ASSERT_NE(proc, all.end());
    EXPECT_EQ(proc->sFileSystemName, "proc");

    std::vector<tagDRIVE_INFO_T> sized;
    EXPECT_LT(getDriveList(&sized), std::ssize(all));
    const auto memory = std::ranges::find(sized, "\\dev\\shm\\", &tagDRIVE_INFO_T::sRoot);
    ASSERT_NE(memory, sized.end());
    EXPECT_EQ(getDriveTypeName(memory->nDriveType), "RAM-DISK");
    EXPECT_EQ(memory->nTotalBytes, static_cast<std::int64_t>(fs::space("/dev/shm").capacity));
    EXPECT_EQ(memory->nMaxComponentLength, 255u);
    EXPECT_EQ(getDriveTypeName(7) + getDriveTypeName(-1), "");
}

}  // namespace
}  // namespace quarn
