#include <fcntl.h>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "platform/stagedfile.h"
#include "platform/transfer.h"
#include "support/support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace support;
using testing::ElementsAre;
using testing::Optional;
using Platform = InTempFolder;

TEST_F(Platform, FullPathsAreFormedFromTheText) {
    const std::wstring here = withBackslashes(folder());
    const std::pair<std::wstring, std::wstring> cases[] = {{L".\\Temp\\", here + L"\\Temp\\"},
                                                           {L"a//b\\..\\c", here + L"\\a\\c"},
                                                           {L".", here},
                                                           {L"\\\\a\\..\\..\\b", L"\\b"},
                                                           {L"//", L"\\"},
                                                           {L"/a/..", L"\\"},
                                                           {L"/😀", L"\\\xD83D\xDE00"},
                                                           {L"", L""},
                                                           {L"a\0b"s, L""},
                                                           {L"\xD83D", L""}};
    for (const auto& [path, full] : cases) EXPECT_EQ(fullPath(path), full);
}

TEST_F(Platform, ANameThatAPathCannotExpressNeverMeansAnotherFile) {
    for (const char* file : {"a/b/Temp", "a\\b/x", "\uFFFD"}) put(file, "");
    EXPECT_FALSE(exists(L"a\0x"s));
    EXPECT_FALSE(exists(L"\xD800"));
    EXPECT_FALSE(makeFolders(L"new\\\xD800") || fs::exists("new"));
    fs::current_path("a\\b");
    EXPECT_FALSE(exists(fullPath(L"Temp")));
}

TEST_F(Platform, StatusAndOrderDoNotDependOnTheUser) {
    for (const char* file : {"d/_", "d/b", "d/A", "d/B", "d/é", "d/Ü"}) put(file, "123");
    fs::permissions("d", fs::perms::owner_all);
    fs::permissions("d/A", fs::perms::owner_all);
    fs::permissions("d/b", fs::perms::owner_read | fs::perms::group_write);
    EXPECT_EQ(fileStatus(L"d")->st_mode, S_IFDIR | 0777);
    EXPECT_EQ(fileStatus(L"d\\A")->st_mode, S_IFREG | 0666);
    EXPECT_EQ(fileStatus(L"d\\b")->st_mode, S_IFREG | 0444);
    EXPECT_THAT(listFolder(L"d"), Optional(ElementsAre(L"A", L"B", L"b", L"_", L"é", L"Ü")));
    EXPECT_EQ(fcntl(openFile(L"d\\A", {.read = true}).get(), F_GETFD), FD_CLOEXEC);
}

TEST_F(Platform, WithinSeesThroughLinks) {
    fs::create_directories("a/b");
    fs::create_directory_symlink("a/b", "link");
    for (const wchar_t* path : {L"a", L"a\\", L"x\\..\\a\\new\\file", L"link\\file", L"link\\..\\file"}) {
        EXPECT_TRUE(isWithin(path, L".\\a\\")) << path;
    }
    for (const wchar_t* path : {L"ab", L"a\\..\\file", L".", L""}) EXPECT_FALSE(isWithin(path, L"a")) << path;
    EXPECT_TRUE(isWithin(L"missing\\file", L"missing\\"));
}

TEST_F(Platform, AStagedFileReplacesItsTargetOnlyWhenCommitted) {
    put("d/target", "old");
    for (const bool commit : {false, true}) {
        {
            StagedFile staged(L"d\\target");
            EXPECT_FALSE(staged.commit());
            put(nativePath(staged.path()), "new");
            EXPECT_TRUE(!commit || staged.commit());
        }
        EXPECT_EQ(contentOf("d/target"), commit ? "new" : "old");
        EXPECT_EQ(outputOf("ls -A d"), "target\n");
    }
}

TEST_F(Platform, ACopyKeepsTheTimeAndNeverHarmsItsSource) {
    put("a", noise(600000));
    put("b", "old");
    fs::last_write_time("a", fs::last_write_time("a") - std::chrono::hours(100));
    EXPECT_TRUE(copyFile(L"a", L"b"));
    EXPECT_FALSE(copyFile(L"a", L".\\a") || copyFile(L".", L"b") || copyFile(L"a", L"missing\\b"));
    EXPECT_TRUE(contentOf("a") == noise(600000) && contentOf("b") == noise(600000));
    EXPECT_EQ(fs::last_write_time("b"), fs::last_write_time("a"));
    EXPECT_EQ(outputOf("ls -A"), "a\nb\n");
}

TEST_F(Platform, MovesWorkAlikeOnOneDriveAndAcrossDrives) {
    const TempFolder sameDrive, otherDrive("/dev/shm");
    for (const fs::path& there : {sameDrive.path(), otherDrive.path()}) {
        put("file", "new");
        put(there / "taken", "old");
        const std::wstring taken = withBackslashes(there / "taken");
        EXPECT_FALSE(moveWithoutReplace(L"file", taken));
        EXPECT_EQ(contentOf(there / "taken"), "old");
        EXPECT_TRUE(moveAndReplace(L"file", taken));
        EXPECT_EQ(contentOf(there / "taken"), "new");

        put("tree/sub/x", "x");
        fs::create_directory_symlink("sub", "tree/link");
        EXPECT_FALSE(moveWithoutReplace(L"tree", withBackslashes(there / "missing/tree")));
        EXPECT_TRUE(moveWithoutReplace(L"tree", withBackslashes(there / "tree")));
        EXPECT_TRUE(fs::is_symlink(there / "tree/link"));
        EXPECT_EQ(contentOf(there / "tree/link/x"), "x");
        EXPECT_TRUE(fs::is_empty("."));
    }
}

}  // namespace
}  // namespace platform
