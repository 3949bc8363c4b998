#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>

#include "platform/file.h"
#include "platform/folder.h"
#include "platform/path.h"
#include "platform/stagedfile.h"
#include "platform/transfer.h"
#include "support/namespaces.h"
#include "support/openwatch.h"
#include "support/otherusers.h"
#include "support/support.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace support;
using testing::ElementsAre;
using testing::Optional;
using Platform = InTempFolder;

/// Mode, owner and group of `top` (with an empty name) and of each entry below it, links not followed.
std::string treeStatus(const fs::path& top) {
    return outputOf("find " + top.string() + " -printf '%P %m %U:%G\\n' | LC_ALL=C sort");
}

/// Gives the first user a folder "home" in each of `drives`, and lets it reach them.
bool makeHomes(std::initializer_list<fs::path> drives) {
    for (const fs::path& drive : drives) {
        chmod(drive.c_str(), 0755);
        fs::create_directory(drive / "home");
        if (chown((drive / "home").c_str(), kFirstUser.uid, kFirstUser.gid) != 0) return false;
    }
    return true;
}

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
    // Written by name, the file is opened again, but never through a link nor to wait for a pipe's writer.
    put("other", "other");
    const std::function<void(const fs::path&)> inItsPlace[] = {
        [](const fs::path& at) { fs::create_symlink(fs::absolute("other"), at); },
        [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }};
    for (const auto& place : inItsPlace) {
        StagedFile staged(L"d\\target");
        place(nativePath(staged.path()));
        EXPECT_FALSE(staged.commit());
        EXPECT_EQ(contentOf("d/target"), "new");
        EXPECT_EQ(contentOf("other"), "other");
    }
}

TEST_F(Platform, WhatIsMadeAtAStagedNameIsCommittedUnopenedWhileTheNameHoldsIt) {
    for (const bool swapped : {false, true}) {
        put("d/target", "new");
        put("stranger", "stranger");
        fs::path kept;
        {
            StagedFile staged(L"d\\target");
            kept = nativePath(staged.path());
            // A link, which no commit that opens the name takes.
            fs::create_symlink("old", kept);
            const auto made = identityOf(staged.path());
            ASSERT_TRUE(made);
            if (swapped) {
                // Someone who may write the folder puts a file of theirs in its place.
                fs::rename(kept, "taken");
                fs::rename("stranger", kept);
            }
            EXPECT_EQ(staged.commit(*made), !swapped);
        }
        EXPECT_EQ(outputOf("stat -c %N d/target"), swapped ? "'d/target'\n" : "'d/target' -> 'old'\n");
        EXPECT_EQ(fs::exists(kept) ? contentOf(kept) : "", swapped ? "stranger" : "");
        fs::remove_all("d");
    }
}

TEST_F(Platform, ACopyFailsWhenItsStagedFileIsNoLongerAtItsName) {
    // Someone who may write the folder renames the copy as it is made and puts another file, or a link, in its place.
    const std::function<void(const fs::path&)> inItsPlace[] = {
        [](const fs::path& at) { fs::rename("stranger", at); },
        [](const fs::path& at) { fs::create_symlink(fs::absolute("stranger"), at); }};
    for (const auto& place : inItsPlace) {
        put("a", "new");
        put("d/b", "old");
        put("stranger", "stranger");
        std::atomic<bool> replaced = false;
        const OpenWatch watch("d", [&](int, const fs::path& path) {
            if (path.filename() == "b" || replaced.exchange(true)) return;
            fs::rename(path, "taken");
            place(path);
        });
        if (!mayWatch(watch)) return;
        EXPECT_FALSE(copyFile(L"a", L"d\\b"));
        ASSERT_TRUE(replaced);
        EXPECT_EQ(contentOf("d/b"), "old");
        // What stands at the staged name is not the copy's to remove.
        EXPECT_EQ(outputOf("find d -mindepth 1 -printf '%f\\n' | grep -c '^[.].*[.]tmp$'"), "1\n");
        fs::remove_all("d");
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

TEST_F(Platform, ACopyIsNeverOpenToMoreThanItsSource) {
    fs::create_directory("d");
    std::atomic<unsigned> created = kUnseen;
    const OpenWatch watch("d", [&](int fd, const fs::path&) {
        unsigned unseen = kUnseen;
        created.compare_exchange_strong(unseen, modeOf(fd));
    });
    if (!mayWatch(watch)) return;
    const std::pair<unsigned, unsigned> cases[] = {
        // The source's mode, and its copy's.
        {0600, 0600}, {0640, 0640}, {04755, 0755}, {0664, 0664}, {0200, 0200}, {0000, 0000}};
    for (const auto& [mode, copied] : cases) {
        put("a", noise(1000));
        ASSERT_EQ(chmod("a", mode), 0);
        created = kUnseen;
        EXPECT_TRUE(copyFile(L"a", L"d\\b"));
        // As it is written, its group may do no more than others, for it is in its maker's group.
        ASSERT_NE(created, kUnseen);
        EXPECT_EQ(created & ~((copied & 0707) | (copied & (copied << 3) & 0070)), 0u) << std::oct << mode;
        struct stat status {};
        EXPECT_EQ(stat("d/b", &status), 0);
        EXPECT_EQ(status.st_mode & 07777, copied) << std::oct << mode;
        EXPECT_EQ(contentOf("d/b"), noise(1000));
        fs::remove("d/b");
    }
}

TEST_F(Platform, MovesKeepOwnersAndBitsOnOneDriveAndAcrossDrives) {
    if (!mayActAsOthers()) return;
    const TempFolder sameDrive, otherDrive("/dev/shm");
    for (const fs::path& there : {sameDrive.path(), otherDrive.path()}) chmod(there.c_str(), 0755);
    const std::string first = std::to_string(kFirstUser.uid), second = std::to_string(kSecondUser.uid);
    for (const fs::path& there : {sameDrive.path(), otherDrive.path()}) {
        put("tree/private/doc", "doc");
        put("tree/readonly/x", "x");
        put("tree/shared/key", "key");
        put("tree/run", "run");
        put("tree/writeonly", "writeonly");
        put("tree/closed", "closed");
        fs::create_directory_symlink("private", "tree/link");
        const std::string owners = "chown " + first + ":" + first + " tree/private tree/private/doc && ";
        outputOf(owners + "chown " + first + ":" + std::to_string(kSharedGroup) + " tree tree/shared tree/run && " +
                 "chown -h " + second + ":" + second + " tree/link tree/shared/key && chmod 0750 tree && " +
                 "chmod 0700 tree/private && chmod 0644 tree/private/doc && chmod 0444 tree/readonly/x && " +
                 "chmod 0500 tree/readonly && chmod 03775 tree/shared && chmod 0600 tree/shared/key && " +
                 "chmod 04755 tree/run && chmod 0200 tree/writeonly && chmod 0000 tree/closed");
        const std::string before = treeStatus("tree");
        // The copy to another drive reads the document only where no one else may look.
        std::atomic<unsigned> folderAllowed = kUnseen;
        const OpenWatch watch("tree/private", [&](int, const fs::path& path) {
            struct stat status {};
            if (path.filename() == "doc" && stat((there / "tree/private").c_str(), &status) == 0) {
                folderAllowed = status.st_mode & 07777;
            }
        });
        if (!mayWatch(watch)) return;
        EXPECT_TRUE(moveWithoutReplace(L"tree", withBackslashes(there / "tree")));
        EXPECT_EQ(treeStatus(there / "tree"), before) << there;
        if (there == otherDrive.path()) {
            EXPECT_EQ(folderAllowed, 0700u);
        }
        EXPECT_TRUE(opensAs(kFirstUser, there / "tree/private/doc", O_RDONLY));
        EXPECT_FALSE(opensAs(kSecondUser, there / "tree/private/doc", O_RDONLY));
        EXPECT_TRUE(fs::is_empty("."));
    }
}

TEST_F(Platform, WhatAMoveMayNotGiveAwayStaysTheCallersAndNoWider) {
    if (!mayActAsOthers()) return;
    const TempFolder otherDrive("/dev/shm");
    ASSERT_TRUE(makeHomes({folder(), otherDrive.path()}));
    put("home/tree/ours", "ours");
    put("home/tree/strangers", "strangers");
    put("home/tree/theirs", "theirs");
    const std::string first = std::to_string(kFirstUser.uid);
    outputOf("chown -R " + first + ":" + std::to_string(kSharedGroup) + " home/tree && chmod 0660 home/tree/ours && " +
             "chmod 0755 home/tree && chown :" + std::to_string(kSecondUser.gid) +
             " home/tree/theirs && chmod 0640 home/tree/theirs && chown " + std::to_string(kSecondUser.uid) +
             " home/tree/strangers && chmod 0664 home/tree/strangers");
    EXPECT_TRUE(opensAs(kSecondUser, "home/tree/theirs", O_RDONLY));

    // Only the group that the caller is in may be kept: the stranger's file becomes the caller's.
    const fs::path moved = otherDrive.path() / "home/tree";
    EXPECT_EQ(resultAs(kFirstUser, [&] { return moveWithoutReplace(L"home\\tree", withBackslashes(moved)); }), 1);
    const std::string shared = first + ":" + std::to_string(kSharedGroup);
    EXPECT_EQ(treeStatus(moved), " 755 " + shared + "\nours 660 " + shared + "\nstrangers 664 " + shared +
                                     "\ntheirs 600 " + first + ":" + first + "\n");
    EXPECT_FALSE(opensAs(kSecondUser, moved / "theirs", O_RDONLY));
}

TEST_F(Platform, AFolderThatAllMayWriteKeepsOthersFromRemovingWhatIsNotTheirs) {
    const TempFolder otherDrive("/dev/shm");
    const fs::path moved = otherDrive.path() / "tree";
    const struct {
        fs::path made;
        std::function<bool()> transfer;
    } cases[] = {{"copy/drop", [] { return copyFolderContents(L"tree", L"copy"); }},
                 {moved / "drop", [&] { return moveWithoutReplace(L"tree", withBackslashes(moved)); }}};
    for (const auto& row : cases) {
        put("tree/drop/file", "x");
        fs::create_directory("copy");
        ASSERT_EQ(chmod("tree/drop", 01777), 0);
        std::atomic<unsigned> whileWritten = kUnseen;
        const OpenWatch watch("tree/drop", [&](int, const fs::path& path) {
            struct stat status {};
            if (path.filename() == "file" && stat(row.made.c_str(), &status) == 0) whileWritten = status.st_mode;
        });
        if (!mayWatch(watch)) return;
        const mode_t previousUmask = umask(0);
        EXPECT_TRUE(row.transfer()) << row.made;
        umask(previousUmask);
        ASSERT_NE(whileWritten, kUnseen) << row.made;
        EXPECT_TRUE(!(whileWritten & S_IWOTH) || (whileWritten & S_ISVTX)) << row.made << std::oct << whileWritten;
        EXPECT_EQ(outputOf("stat -c %a " + row.made.string()), "1777\n") << row.made;
        fs::remove_all("tree");
        fs::remove_all("copy");
    }
}

/// A move of the folder "tree" here to another drive.
class MoveToOtherDrive : public InTempFolder {
protected:
    const TempFolder m_otherDrive{"/dev/shm"};
    const fs::path m_moved = m_otherDrive.path() / "tree";
};

TEST_F(MoveToOtherDrive, AMoveNeverFillsAFolderThatAnotherUserMadeInItsWay) {
    if (!mayActAsOthers()) return;
    chmod(m_otherDrive.path().c_str(), 0755);
    for (const char* name : {"a", "b", "c"}) put("tree/drop/"s + name + "/file", name);
    outputOf(
        "chown -R " + ownerAndGroup(kFirstUser) +
        " tree && chmod 0755 tree && chmod 01777 tree/drop && chmod 0700 tree/drop/? && chmod 0600 tree/drop/?/file");
    const std::string before = treeStatus("tree");
    // When the first private file is read, another user makes folders of the names still to come.
    std::atomic<unsigned> madeInTheWay = kUnseen;
    const OpenWatch watch("tree/drop/a", [&](int, const fs::path& path) {
        if (path.filename() != "file") return;
        madeInTheWay = resultAs(kSecondUser, [&] {
            return (mkdir((m_moved / "drop/b").c_str(), 0777) == 0) + (mkdir((m_moved / "drop/c").c_str(), 0777) == 0);
        });
    });
    if (!mayWatch(watch)) return;
    const mode_t previousUmask = umask(0);
    const bool result = moveWithoutReplace(L"tree", withBackslashes(m_moved));
    umask(previousUmask);
    ASSERT_NE(madeInTheWay, kUnseen);
    // Either the move failed as any failed move does, or no one else could make a folder in its way.
    if (result) {
        EXPECT_EQ(treeStatus(m_moved), before);
        for (const char* name : {"a", "b", "c"}) EXPECT_EQ(contentOf(m_moved / "drop" / name / "file"), name);
        EXPECT_TRUE(fs::is_empty("."));
    } else {
        EXPECT_FALSE(fs::exists(m_moved));
        EXPECT_EQ(treeStatus("tree"), before);
    }
}

TEST_F(Platform, AFailedMoveLeavesNoPartOfItsCopyWhateverItsFoldersAllow) {
    if (!mayActAsOthers()) return;
    const TempFolder otherDrive("/dev/shm");
    ASSERT_TRUE(makeHomes({folder(), otherDrive.path()}));
    // What the source holds after folders whose copies their owner may not write, or not even read, and that
    // cannot be copied.
    const std::string failingEntries[] = {"mkfifo home/tree/later",
                                          "touch home/tree/later && chmod 0000 home/tree/later"};
    for (const std::string& failing : failingEntries) {
        put("home/tree/docs/letter.txt", "letter");
        put("home/tree/group/note", "note");
        outputOf(failing + " && chown -R " + ownerAndGroup(kFirstUser) +
                 " home/tree && chmod 0500 home/tree/docs && chown -R 0:" + std::to_string(kSharedGroup) +
                 " home/tree/group && chmod 0040 home/tree/group/note && chmod 0050 home/tree/group");
        const std::string before = treeStatus("home/tree");
        const fs::path moved = otherDrive.path() / "home/tree";
        EXPECT_EQ(resultAs(kFirstUser, [&] { return moveWithoutReplace(L"home\\tree", withBackslashes(moved)); }), 0)
            << failing;
        EXPECT_TRUE(fs::is_empty(otherDrive.path() / "home")) << failing;
        EXPECT_EQ(treeStatus("home/tree"), before) << failing;
        EXPECT_EQ(contentOf("home/tree/docs/letter.txt"), "letter") << failing;
        fs::remove_all("home/tree");
    }
}

TEST_F(MoveToOtherDrive, AMoveWritesIntoNoFolderThatAnotherUserPutsInPlaceOfOneThatItMade) {
    if (!mayActAsOthers()) return;
    chmod(m_otherDrive.path().c_str(), 0777);
    put(m_otherDrive.path() / "kept/notes", "kept");
    put("tree/first", "first");
    put("tree/notes", "moved");
    outputOf("chown -R " + ownerAndGroup(kFirstUser) + " tree");
    const std::string kept = treeStatus(m_otherDrive.path() / "kept");
    // When the first file is read, another user, who may write the destination's parent, moves the folder made
    // for the tree aside and puts a link to a folder of root's in its place.
    std::atomic<unsigned> linked = kUnseen;
    const OpenWatch watch("tree", [&](int, const fs::path& path) {
        if (path.filename() != "first") return;
        linked = resultAs(kSecondUser, [&] {
            return rename(m_moved.c_str(), (m_otherDrive.path() / "aside").c_str()) == 0 &&
                   symlink((m_otherDrive.path() / "kept").c_str(), m_moved.c_str()) == 0;
        });
    });
    if (!mayWatch(watch)) return;
    moveWithoutReplace(L"tree", withBackslashes(m_moved));
    ASSERT_EQ(linked, 1u);
    EXPECT_EQ(treeStatus(m_otherDrive.path() / "kept"), kept);
    EXPECT_EQ(contentOf(m_otherDrive.path() / "kept/notes"), "kept");
}

TEST_F(MoveToOtherDrive, AMoveIsDoneOnlyWhereItsFolderKeepsItsNameAndRemovesNoFolderPutInItsPlace) {
    if (!mayActAsOthers()) return;
    chmod(m_otherDrive.path().c_str(), 0777);
    // With what cannot be copied, and without: the move fails either way, for its folder is no longer at `to`.
    for (const bool withPipe : {true, false}) {
        put("tree/first", "first");
        put("tree/second", "second");
        if (withPipe) {
            ASSERT_EQ(mkfifo("tree/later", 0644), 0);
        }
        const std::string before = treeStatus("tree");
        // When the first file is read, another user, who may write the destination's parent, moves the folder made
        // for the tree aside and puts an empty folder of their own in its place.
        std::atomic<bool> replaced = false;
        const OpenWatch watch("tree", [&](int, const fs::path& path) {
            if (path.filename() != "first") return;
            replaced = resultAs(kSecondUser, [&] {
                return rename(m_moved.c_str(), (m_otherDrive.path() / "aside").c_str()) == 0 &&
                       mkdir(m_moved.c_str(), 0755) == 0;
            });
        });
        if (!mayWatch(watch)) return;
        EXPECT_FALSE(moveWithoutReplace(L"tree", withBackslashes(m_moved))) << withPipe;
        ASSERT_TRUE(replaced);
        EXPECT_EQ(treeStatus(m_moved), " 755 " + ownerAndGroup(kSecondUser) + "\n") << withPipe;
        EXPECT_EQ(outputOf("find " + (m_otherDrive.path() / "aside").string() + " -mindepth 1"), "") << withPipe;
        EXPECT_EQ(treeStatus("tree"), before) << withPipe;
        fs::remove_all("tree");
        fs::remove_all(m_moved);
        fs::remove_all(m_otherDrive.path() / "aside");
    }
}

TEST_F(Platform, OnlyAnEmptyFolderOfTheCallersPassesForOneItHasJustMade) {
    if (!mayActAsOthers()) return;
    // Made with 0700, as a copy of a private folder is: an empty folder of the caller's that lets others in could have
    // been exchanged for it by whoever may write its folder, and would take their entries while it is filled.
    put("holding/x", "x");
    for (const char* name : {"empty", "theirs", "group writes", "others read"}) fs::create_directories(name);
    ASSERT_EQ(chown("theirs", kSecondUser.uid, kSecondUser.gid), 0);
    outputOf("chmod 0700 empty holding theirs && chmod 02770 'group writes' && chmod 0705 'others read'");
    const std::pair<const char*, bool> cases[] = {
        {"empty", true}, {"holding", false}, {"theirs", false}, {"group writes", false}, {"others read", false}};
    for (const auto& [name, passes] : cases) {
        EXPECT_EQ(isNewFolderOfCaller(openFolderIn(AT_FDCWD, name).get(), 0700), passes) << name;
    }
    EXPECT_EQ(outputOf("ls -A empty holding theirs 'group writes' 'others read'"),
              "empty:\n\ngroup writes:\n\nholding:\nx\n\nothers read:\n\ntheirs:\n");
}

TEST_F(Platform, ACopyFillsAFolderThatIsThereAlreadyWhateverTakesItsName) {
    if (!mayActAsOthers()) return;
    ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
    put("kept/f1", "root's");
    put("kept/f2", "root's");
    put("tree/sub/f1", "copied");
    put("tree/sub/f2", "copied");
    fs::create_directories("shared/sub");
    outputOf("chmod 01777 shared && chown " + ownerAndGroup(kSecondUser) + " shared/sub && chmod 0777 shared/sub");
    // When the copy reads the first file of the folder, the user whose folder is in its way exchanges that folder for
    // a link to a folder of root's.
    std::atomic<bool> exchanged = false;
    const OpenWatch watch("tree/sub", [&](int, const fs::path& path) {
        if (path.filename() != "f1" || exchanged) return;
        exchanged = resultAs(kSecondUser, [&] {
            return symlink((folder() / "kept").c_str(), "shared/link") == 0 &&
                   renameat2(AT_FDCWD, "shared/link", AT_FDCWD, "shared/sub", RENAME_EXCHANGE) == 0;
        });
    });
    if (!mayWatch(watch)) return;
    EXPECT_TRUE(copyFolderContents(L"tree", L"shared"));
    ASSERT_TRUE(exchanged);
    EXPECT_EQ(contentOf("kept/f1") + contentOf("kept/f2"), "root'sroot's");
    EXPECT_EQ(contentOf("shared/link/f1") + contentOf("shared/link/f2"), "copiedcopied");
}

TEST_F(MoveToOtherDrive, AMoveReplacesNoFileThatSomeoneElseMakesAtItsName) {
    if (!mayActAsOthers()) return;
    outputOf("chown :" + std::to_string(kSharedGroup) + " " + m_otherDrive.path().string() + " && chmod 02775 " +
             m_otherDrive.path().string());
    put("tree/file", "moved");
    const fs::path theirs = m_otherDrive.path() / "file";
    // While the file is copied, a member of the destination's group makes a file at its name.
    std::atomic<bool> made = false;
    const OpenWatch watch("tree", [&](int, const fs::path& path) {
        if (path.filename() != "file") return;
        made = resultAs(kFirstUser, [&] {
            const int fd = open(theirs.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            return fd >= 0 && write(fd, "theirs", 6) == 6 && close(fd) == 0;
        });
    });
    if (!mayWatch(watch)) return;
    EXPECT_FALSE(moveWithoutReplace(L"tree\\file", withBackslashes(theirs)));
    ASSERT_TRUE(made);
    EXPECT_EQ(contentOf(theirs), "theirs");
    EXPECT_EQ(contentOf("tree/file"), "moved");
    EXPECT_EQ(outputOf("ls -A " + m_otherDrive.path().string()), "file\n");
}

TEST_F(MoveToOtherDrive, AMoveRemovesOfItsSourceOnlyWhatItCopied) {
    if (!mayActAsOthers()) return;
    ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
    put("tree/shared/a", "a");
    put("theirs/new", "theirs");
    outputOf("chmod 01777 tree/shared && chmod 0600 theirs/new && chown -R " + ownerAndGroup(kFirstUser) + " theirs");
    // Once the shared folder is listed, as its first file is read, a user puts a new file into it.
    std::atomic<bool> putIn = false;
    const OpenWatch watch("tree/shared", [&](int, const fs::path& path) {
        if (path.filename() != "a" || putIn) return;
        putIn = resultAs(kFirstUser, [] { return rename("theirs/new", "tree/shared/new") == 0; });
    });
    if (!mayWatch(watch)) return;
    EXPECT_EQ(moveToNewName(L"tree", withBackslashes(m_moved)), MoveOutcome::copied);
    ASSERT_TRUE(putIn);
    EXPECT_EQ(contentOf("tree/shared/new"), "theirs");
    EXPECT_EQ(outputOf("stat -c '%a %u' tree/shared/new"), "600 " + std::to_string(kFirstUser.uid) + "\n");
    EXPECT_EQ(treeStatus(m_moved), " 755 0:0\nshared 1777 0:0\nshared/a 644 0:0\n");
}

TEST_F(MoveToOtherDrive, CopiesAndMovesNeedNoProc) {
    if (!inOwnNamespaces()) return;
    put("tree/sub/deeper/f", "f");
    put("tree/g", "g");
    fs::create_directory_symlink("sub", "tree/link");
    fs::create_directory("copy");
    const std::string before = treeStatus("tree");
    // Hidden as in a bare container, where nothing is mounted there.
    outputOf("mount -t tmpfs none /proc");
    const bool copied = copyFolderContents(L"tree", L"copy");
    const bool moved = moveWithoutReplace(L"tree", withBackslashes(m_moved));
    outputOf("umount /proc");
    EXPECT_TRUE(copied);
    EXPECT_TRUE(moved);
    EXPECT_EQ(treeStatus("copy"), before);
    EXPECT_EQ(treeStatus(m_moved), before);
    EXPECT_EQ(contentOf(m_moved / "sub/deeper/f") + contentOf("copy/link/deeper/f"), "ff");
}

TEST_F(MoveToOtherDrive, CopiesAndMovesOpenNoPipeInTheirTree) {
    put("tree/a", "a");
    ASSERT_EQ(mkfifo("tree/b", 0644), 0);
    fs::create_directory("copy");
    const std::string before = treeStatus("tree");
    // Its open would let a writer that waits for it go on, into a pipe that is then closed; the open watch is not told
    // when a pipe is opened, this one is.
    const Descriptor opens(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    ASSERT_GE(inotify_add_watch(opens.get(), "tree/b", IN_OPEN), 0);
    EXPECT_FALSE(copyFolderContents(L"tree", L"copy"));
    EXPECT_FALSE(moveWithoutReplace(L"tree", withBackslashes(m_moved)));
    alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
    EXPECT_LT(read(opens.get(), event, sizeof event), 0) << "the pipe was opened";
    EXPECT_EQ(outputOf("ls -A copy") + outputOf("ls -A " + m_otherDrive.path().string()), "a\n");
    EXPECT_EQ(treeStatus("tree"), before);
    // A pipe that the caller names is refused without waiting for a writer.
    EXPECT_FALSE(copyFile(L"tree\\b", L"copy\\b"));
    EXPECT_EQ(outputOf("ls -A copy"), "a\n");
}

TEST_F(MoveToOtherDrive, CopiesAndMovesTakeNamesAsTheSystemGivesThem) {
    // Names that are no text, and one that holds what a path takes for a separator.
    put("tree/\xff\xfe", "1");
    put("tree/sub\xff/a\\b", "2");
    fs::create_directory("copy");
    const std::string before = treeStatus("tree");
    EXPECT_TRUE(copyFolderContents(L"tree", L"copy"));
    EXPECT_TRUE(moveWithoutReplace(L"tree", withBackslashes(m_moved)));
    EXPECT_EQ(treeStatus("copy"), before);
    EXPECT_EQ(treeStatus(m_moved), before);
    EXPECT_EQ(contentOf("copy/\xff\xfe") + contentOf(m_moved / "sub\xff/a\\b"), "12");
}

TEST_F(MoveToOtherDrive, AFailedMoveRemovesNothingThatSomeoneElsePutIntoItsCopy) {
    if (!mayActAsOthers()) return;
    chmod(m_otherDrive.path().c_str(), 0755);
    const fs::path shared = m_otherDrive.path() / "home/shared";
    // What someone else puts into the copy's first folder, which is finished and so allows what its source does, when
    // the folder before the pipe is being copied.
    const struct {
        const char* allowed;  ///< By the first folder.
        fs::path put;         ///< Into the copy, where it stays.
        const char* status;   ///< Of what is put, as `find` tells it.
        fs::path document;    ///< Of the other user's, which holds "theirs".
        std::function<bool()> putIt;
    } cases[] = {
        // A folder that the tree's owner may move but not empty: all may write into it, but it is sticky.
        {"0755", m_moved / "done/shared", " 1777 40002\ntheirs 700 40002\ntheirs/doc 644 40002\n",
         m_moved / "done/shared/theirs/doc",
         [&] {
             return resultAs(kFirstUser,
                             [&] { return rename(shared.c_str(), (m_moved / "done/shared").c_str()) == 0; });
         }},
        {"1777", m_moved / "done/theirs", " 644 40002\n", m_moved / "done/theirs",
         [&] {
             return resultAs(kSecondUser, [&] {
                        put(m_moved / "done/theirs", "theirs");
                        return 1;
                    }) == 1;
         }},
    };
    for (const auto& row : cases) {
        put(shared / "theirs/doc", "theirs");
        outputOf("cd " + m_otherDrive.path().string() + " && chown " + std::to_string(kFirstUser.uid) +
                 " home && chown -R " + ownerAndGroup(kSecondUser) +
                 " home/shared && chmod 01777 home/shared && chmod 0700 home/shared/theirs");
        put("tree/done/file", "done");
        put("tree/later/file", "later");
        ASSERT_EQ(mkfifo("tree/later/pipe", 0644), 0);
        outputOf("chown -R " + ownerAndGroup(kFirstUser) + " tree && chmod " + row.allowed + " tree/done");
        std::atomic<bool> putIn = false;
        const OpenWatch watch("tree/later", [&](int, const fs::path& path) {
            if (path.filename() == "file") putIn = row.putIt();
        });
        if (!mayWatch(watch)) return;
        const std::string before = treeStatus("tree");
        EXPECT_FALSE(moveWithoutReplace(L"tree", withBackslashes(m_moved))) << row.put;
        ASSERT_TRUE(putIn) << row.put;
        EXPECT_EQ(outputOf("find " + row.put.string() + " -printf '%P %m %U\\n' | LC_ALL=C sort"), row.status);
        EXPECT_EQ(contentOf(row.document), "theirs") << row.put;
        EXPECT_EQ(treeStatus("tree"), before) << row.put;
        fs::remove_all("tree");
        fs::remove_all(m_otherDrive.path() / "tree");
        fs::remove_all(m_otherDrive.path() / "home");
    }
}

TEST_F(Platform, AMoveThatRunsOutOfDescriptorsLeavesNoPartOfItsCopy) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer needs two free descriptors to check the type of an object";
#endif
    if (!mayActAsOthers()) return;
    const TempFolder otherDrive("/dev/shm");
    ASSERT_TRUE(makeHomes({folder(), otherDrive.path()}));
    fs::path level = "home/tree";
    for (int depth = 0; depth < 4; ++depth, level /= "d") put(level / "f", std::to_string(depth));
    outputOf("chown -R " + ownerAndGroup(kFirstUser) + " home/tree");
    const std::string before = treeStatus("home/tree");
    const fs::path moved = otherDrive.path() / "home/tree";
    // Each limit lets the copy, which holds a descriptor for each level, go one step further, until the move is done.
    for (int more = 0;; ++more) {
        ASSERT_LT(more, 20);
        const int result = resultAs(kFirstUser, [&] {
            const int next = ::dup(0);
            ::close(next);
            const DescriptorLimit limit(next + more);
            return moveWithoutReplace(L"home\\tree", withBackslashes(moved));
        });
        if (result == 1) break;
        EXPECT_TRUE(fs::is_empty(otherDrive.path() / "home")) << more;
        EXPECT_EQ(treeStatus("home/tree"), before) << more;
        fs::remove_all(moved);
    }
    EXPECT_EQ(treeStatus(moved), before);
    EXPECT_EQ(contentOf(moved / "d/d/d/f"), "3");
}

TEST_F(Platform, ACopyOfFoldersThatItsOwnerMayNotWriteIsWhole) {
    if (!mayActAsOthers()) return;
    chmod(folder().c_str(), 0755);
    put("home/src/readonly/inner/x", "x");
    put("home/src/private/doc", "doc");
    fs::create_directory("home/copy");
    outputOf("chown -R " + ownerAndGroup(kFirstUser) +
             " home && chmod 0755 home/src home/copy && chmod 0700 home/src/private && " +
             "chmod 0500 home/src/readonly/inner home/src/readonly");
    EXPECT_EQ(resultAs(kFirstUser, [] { return copyFolderContents(L"home\\src", L"home\\copy"); }), 1);
    EXPECT_EQ(treeStatus("home/copy"), treeStatus("home/src"));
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
