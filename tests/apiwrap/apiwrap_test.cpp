/*
 * Exercises the Windows-style file, time, module and resource functions of `ApiWrap` on Linux, and
 * compares what they leave on disk with the output of shell tools. The file tests use relative
 * paths in a temporary folder, and `/dev/shm` serves as a second drive, to which a move cannot be
 * a plain rename. Tests about permissions act as other users, and tests that mount something go
 * into namespaces of their own first; both kinds return at once when the helper they ask says no.
 * The tests of moves look at the result of the call, at the destination and at what is left of the
 * source.
 */
#include "apiwrap/apiwrap.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <ctime>

#include "platform/resource.h"
#include "support/namespaces.h"
#include "support/openwatch.h"
#include "support/otherusers.h"
#include "support/support.h"

// Both resources have the number 7, so a lookup has to tell them apart by their type.
PLATFORM_RESOURCE("TEXT", 7, VARNELT_SOURCE_DIR "/tests/apiwrap/CMakeLists.txt");
PLATFORM_RESOURCE("OTHER", 7, VARNELT_SOURCE_DIR "/tests/apiwrap/resource.txt");

namespace ApiWrap {
namespace {

namespace fs = std::filesystem;
using namespace support;
using testing::ElementsAre;
using testing::MatchesRegex;
using ApiWrapFiles = InTempFolder;

// Cuts each wide character down to a `char`, so it suits only ASCII text such as dates, GUIDs and
// the names of temporary files.
std::string narrow(const std::wstring& text) { return {text.begin(), text.end()}; }

// The weekday is the fourth number, counted from Sunday as 0: 2024, 3, 1, 5, 4, 1, 2, 345 is
// Friday, 1 March 2024, 04:01:02.345.
std::vector<int> fieldsOf(const SYSTEMTIME& time) {
    return {time.wYear, time.wMonth,  time.wDay,    time.wDayOfWeek,
            time.wHour, time.wMinute, time.wSecond, time.wMilliseconds};
}

/// Every file below the current folder with its content.
std::string allFiles() { return outputOf("grep -r '' | LC_ALL=C sort"); }

/// Mode, owner and group of `top` and of all below it, and the bytes of its files, links not followed.
std::string treeOf(const fs::path& top) {
    // Paths are printed relative to `top`, so trees in different places compare equal. `-D skip`
    // makes grep pass over FIFOs, which some tests put into a source; the list from find still
    // shows them.
    return outputOf("cd " + top.string() + " && find . -printf '%p %m %U:%G\\n' | LC_ALL=C sort && " +
                    "grep -r -D skip '' . | LC_ALL=C sort");
}

/// Makes every rename with flags in this process fail as on a file system that takes none, such as NFS: it can
/// neither exchange two names nor rename only where nothing has the new name. Until the process ends: for a test
/// that runs in a process of its own (`inOwnNamespaces`).
void refuseRenameFlags() {
    // Jump offsets count from the next instruction. A foreign architecture skips 5 and another
    // system call skips 3, both to the final ALLOW; flags of 0 skip 1 to the same place. Only
    // `renameat2` with flags falls through to EINVAL.
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 3),
        // The flags, of which the low half is enough.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter{.len = std::size(program), .filter = program};
    // Without this the kernel takes a filter only from a process with CAP_SYS_ADMIN. Neither the
    // setting nor the filter can be undone.
    ASSERT_EQ(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0), 0);
    ASSERT_EQ(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter), 0);
}

TEST(ApiWrapText, Paths) {
    // A backslash takes precedence as the separator; a slash counts only in a path without one, as
    // the next line shows.
    EXPECT_EQ(GetFileName(L"a\\b/c"), L"b/c");
    EXPECT_EQ(GetFileName(L"a/b/c"), L"c");
    EXPECT_EQ(GetFileBaseName(L"x.y\\z.tar.gz"), L"z.tar");
    // The extension is whatever follows the last dot of the whole path, even when that dot belongs
    // to a folder.
    EXPECT_EQ(GetFileExtension(L"dir.old\\readme"), L"old\\readme");
    EXPECT_EQ(GetFileExtension(L"readme"), L"");
    EXPECT_EQ(RemoveTrailingSlash(ToBackslash(L"a/b//")), L"a\\b");
    EXPECT_EQ(RemoveTrailingSlash(L"\\/"), L"");
    // The name alone has 260 characters, Windows' MAX_PATH, and the result is empty rather than
    // cut short.
    EXPECT_EQ(GetFullPathNameW(std::wstring(260, L'x')), L"");
    EXPECT_THAT(SplitString(L",a;,bc", L",;"), ElementsAre(L"a", L"bc"));
}

TEST_F(ApiWrapFiles, FoldersAreMadeAndDeleted) {
    put("outside/keep", "1");
    // On Linux the colon is an ordinary character, so "c:d" is one folder below the current one
    // and no drive.
    std::wstring tree = GetFullPathNameW(L".\\c:d/");
    EXPECT_EQ(CreateFolder(tree + L"a/.b"), 1);
    EXPECT_EQ(CreateFolder(tree), 1);
    EXPECT_TRUE(IsDirectory(L"c:d\\a\\.b"));
    // A file in the way and an empty path both have to give 0, while the folder that already
    // exists gave 1 above.
    EXPECT_EQ(CreateFolder(L"outside\\keep") + CreateFolder(L""), 0);

    // The link leads out of the tree. Deleting the tree may remove the link but must not follow
    // it, which the surviving `outside/keep` proves.
    fs::create_directory_symlink("../outside", "c:d/link");
    EXPECT_TRUE(DeleteFolder(tree));
    EXPECT_FALSE(IsPathExists(tree) || IsPathExists(L"") || DeleteFolder(tree));
    EXPECT_EQ(allFiles(), "outside/keep:1\n");
}

TEST_F(ApiWrapFiles, FoldersAreCopiedAndMoved) {
    put("src/sub/a", "new");
    put("dst/sub/a", "old");
    put("dst/b", "other");
    put("gone/c", "lost");
    // Without the last argument an existing destination is refused. With it the folders are
    // merged: `dst/sub/a` is overwritten and `dst/b` stays.
    EXPECT_FALSE(CopyFolder(L"src", L"dst", false));
    EXPECT_TRUE(CopyFolder(L"src\\", L"dst/", true));
    EXPECT_TRUE(CopyFolder(L"src", L"x\\y", false));
    // A move replaces where a copy merges, so `gone/c` disappears. The next move also has to make
    // the missing parent `z`.
    EXPECT_TRUE(MoveFolder(L"src", L"gone"));
    EXPECT_TRUE(MoveFolder(L"x\\y", L"z\\y\\"));
    EXPECT_FALSE(MoveFolder(L"gone", L"dst\\b") || MoveFolder(L"src", L"dst"));
    EXPECT_EQ(allFiles(), "dst/b:other\ndst/sub/a:new\ngone/sub/a:new\nz/y/sub/a:new\n");
}

TEST_F(ApiWrapFiles, TheCallersOwnPathsAreFollowedThroughLinks) {
    // A rename cannot cross file systems, so a move to `/dev/shm` has to copy the tree and then
    // delete the source.
    const TempFolder otherDrive("/dev/shm");
    put("real/src/sub/a", "a");
    fs::create_directories("real/dst");
    fs::create_directory_symlink("real", "via");
    fs::create_directory_symlink("real/src", "src");
    fs::create_directory_symlink("real/dst", "dst");
    fs::create_directory_symlink(otherDrive.path(), "other");
    EXPECT_TRUE(CopyFolder(L"src", L"dst", true));
    EXPECT_TRUE(CopyFolder(L"src\\", L"via\\made", false));
    EXPECT_TRUE(MoveFolder(L"via\\made", L"other\\moved"));
    // grep does not follow the links it meets, so each file is listed once, under `real`. The
    // folder moved to the other drive does not show here and is compared separately.
    EXPECT_EQ(allFiles(), "real/dst/sub/a:a\nreal/src/sub/a:a\n");
    EXPECT_EQ(treeOf(otherDrive.path() / "moved"), treeOf("real/src"));
}

TEST_F(ApiWrapFiles, FoldersKeepWhatTheirSourcesAllow) {
    const TempFolder otherDrive("/dev/shm");
    put("src/sub/doc", "doc");
    fs::create_directory("found");
    // The four modes all differ, so a folder that takes its mode from the wrong place is noticed.
    outputOf("chmod 0700 src && chmod 0750 src/sub && chmod 0644 src/sub/doc && chmod 0711 found");
    EXPECT_TRUE(CopyFolder(L"src", L"found", true) && CopyFolder(L"src", L"made", false));
    EXPECT_TRUE(MoveFolder(L"src", withBackslashes(otherDrive.path() / "moved")));
    // What CopyFolder finds keeps what it allows; what it makes or copies, and what a move makes, are as their sources.
    EXPECT_EQ(outputOf("stat -c '%n %a' found found/sub made made/sub"),
              "found 711\nfound/sub 750\nmade 700\nmade/sub 750\n");
    EXPECT_EQ(outputOf("cd " + otherDrive.path().string() + " && stat -c '%n %a' moved moved/sub moved/sub/doc"),
              "moved 700\nmoved/sub 750\nmoved/sub/doc 644\n");
}

TEST_F(ApiWrapFiles, ACopyToANewFolderLetsNoOneInWhomItsSourceKeptOut) {
    if (!mayActAsOthers()) return;
    // The other user must be able to reach the temporary folder; otherwise the attempt below would
    // fail for that reason alone and prove nothing.
    ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
    put("src/a/letter", "a");
    put("src/b/letter", "b");
    outputOf("chown -R " + ownerAndGroup(kFirstUser) + " src && chmod 0700 src && chmod 0755 src/a src/b && " +
             "chmod 0644 src/a/letter src/b/letter");
    // When the first letter is read, another user tries to make a folder of a name still to come in the copy.
    std::atomic<unsigned> madeInTheWay = kUnseen;
    const OpenWatch watch("src/a", [&](int, const fs::path& path) {
        if (path.filename() == "letter") {
            madeInTheWay = resultAs(kSecondUser, [&] { return mkdir((folder() / "copy/b").c_str(), 0777) == 0; });
        }
    });
    if (!mayWatch(watch)) return;
    // With no umask to narrow the modes, only what `CopyFolder` asks for can keep the other user
    // out.
    const mode_t previousUmask = umask(0);
    const bool copied = CopyFolder(L"src", L"copy", false);
    umask(previousUmask);
    EXPECT_TRUE(copied);
    // 0 means that the attempt was made and refused. Had the watch never fired, the value would
    // still be `kUnseen`.
    EXPECT_EQ(madeInTheWay, 0u);
    EXPECT_EQ(outputOf("find copy -printf '%P %m %u\\n' | LC_ALL=C sort"),
              " 700 root\na 755 root\na/letter 644 root\nb 755 root\nb/letter 644 root\n");
    // The letter itself has mode 644; it is the 0700 of the new top folder that shuts the other
    // user out.
    EXPECT_FALSE(opensAs(kSecondUser, "copy/b/letter", O_RDONLY));
}

TEST_F(ApiWrapFiles, AFailedMoveKeepsTheOldDestination) {
    const TempFolder otherDrive("/dev/shm");
    put(otherDrive.path() / "src/a", "new");
    // A FIFO cannot be copied as a file, so the copy to the other file system fails with the old
    // destination still in place.
    ASSERT_EQ(mkfifo((otherDrive.path() / "src/pipe").c_str(), 0666), 0);
    put("dst/b", "old");
    EXPECT_FALSE(MoveFolder(withBackslashes(otherDrive.path() / "src"), L"dst"));
    EXPECT_EQ(allFiles(), "dst/b:old\n");
    // The three entries are `src`, `src/a` and `src/pipe`: the source is whole, and nothing else
    // was left beside it.
    EXPECT_EQ(outputOf("find " + otherDrive.path().string() + " -mindepth 1 | wc -l"), "3\n");

    fs::remove(otherDrive.path() / "src/pipe");
    EXPECT_TRUE(MoveFolder(withBackslashes(otherDrive.path() / "src"), L"dst"));
    EXPECT_EQ(allFiles(), "dst/a:new\n");
    // Both places are listed, so a leftover under a hidden name would show as well as a source
    // that was not removed.
    EXPECT_EQ(outputOf("find . " + otherDrive.path().string() + " -mindepth 1"), "./dst\n./dst/a\n");
}

TEST_F(ApiWrapFiles, AFailedMoveOfAUsersTreeLeavesTheOldDestinationAndNoPartOfItsCopy) {
    if (!mayActAsOthers()) return;
    const TempFolder otherDrive("/dev/shm");
    const fs::path there = otherDrive.path() / "home";
    const std::string user = ownerAndGroup(kFirstUser);
    // Each row fails in its own way, but the call returns 0 in all of them. `copied` decides
    // whether the destination must equal the source or must be unchanged.
    const struct {
        const char* source;   ///< Below home, with a folder that its owner may not write.
        const char* failing;  ///< A command that makes, in the source, what cannot be copied.
        const char* dst;      ///< Below the other drive's home, where dst stands.
        bool copied;          ///< Whether the copy is whole, but its source cannot be removed.
    } cases[] = {
        {"src", "mkfifo later", "dst", false},
        {"src", "touch later && chmod 0000 later", "dst", false},
        {"src", "mkfifo later", "new", false},
        // The call fails, and the whole copy takes the destination's place.
        {"locked/src", "true", "dst", true},
        {"locked/src", "true", "new", true},
    };
    for (const auto& row : cases) {
        const fs::path source = fs::path("home") / row.source;
        put(source / "docs/letter.txt", "letter");
        put(source / "notes", "notes");
        put(there / "dst/keep", "old");
        for (const fs::path& home : {folder(), otherDrive.path()}) chmod(home.c_str(), 0755);
        // The order matters: `failing` runs before the `chown`, so that its entry belongs to the
        // user too. Mode 0500 on `docs` then hinders the owner both in filling the copy of that
        // folder and in clearing it away after a failure.
        outputOf("cd " + source.string() + " && " + row.failing + " && cd " + folder().string() + " && chown -R " +
                 user + " home " + there.string() + " && chmod 0500 " + (source / "docs").string() + " && chmod 0640 " +
                 (there / "dst/keep").string());
        // The source's folder, which its owner may not write, keeps the source from being removed.
        if (row.copied) {
            ASSERT_EQ(chmod(source.parent_path().c_str(), 0555), 0);
        }
        // Taken after the last change of modes, so the comparisons below see only what the move
        // did.
        const std::string sourceBefore = treeOf(source), thereBefore = treeOf(there);
        const std::wstring to = withBackslashes(there / row.dst);
        EXPECT_EQ(resultAs(kFirstUser, [&] { return MoveFolder(withBackslashes(source), to); }), 0) << row.failing;
        if (row.copied) {
            EXPECT_EQ(treeOf(there / row.dst), sourceBefore) << row.dst;
            // `ls -A` shows hidden names too, so neither the old destination nor an unfinished
            // copy may remain under another name.
            EXPECT_EQ(outputOf("ls -A " + there.string()), std::string_view(row.dst) == "dst" ? "dst\n" : "dst\nnew\n")
                << row.dst;
        } else {
            EXPECT_EQ(treeOf(there), thereBefore) << row.failing << " " << row.dst;
            EXPECT_EQ(treeOf(source), sourceBefore) << row.failing << " " << row.dst;
        }
        fs::remove_all("home");
        fs::remove_all(there);
    }
}

TEST_F(ApiWrapFiles, AMoveRemovesOnlyTheOldDestinationWhateverIsPutAtItsSpareName) {
    if (!mayActAsOthers()) return;
    const TempFolder otherDrive("/dev/shm");
    const fs::path there = otherDrive.path();
    // What others do in the shared folder of the destination while the source is copied into it.
    enum class Meddling {
        /// Someone who may rename what is there moves the one hidden entry away and puts a folder of theirs in its
        /// place.
        takesTheSpareName,
        /// Another user makes a folder of the destination's name whenever it is free.
        makesTheDestination,
    };
    // `stands` first lists path, type and numeric owner, then each file with its content. Owner 0
    // marks what root made, the move included, and 40001 the owner of `other`.
    const struct {
        bool link;  ///< Whether the old destination is a link to a folder, of which only the link goes.
        Meddling meddling;
        bool moved;
        const char* stands;  ///< What stands in the shared folder afterwards, a hidden name shown as ".spare".
    } cases[] = {
        // What the move made is taken, so it cannot be done; what is taken and what is put in its place stay.
        {false, Meddling::takesTheSpareName, false,
         "./.spare d 40001\n./.spare/doc f 40001\n./dst d 0\n./dst/b f 0\n./renamed d 0\n"
         "./.spare/doc:theirs\n./dst/b:old\n"},
        {true, Meddling::takesTheSpareName, false,
         "./.spare d 40001\n./.spare/doc f 40001\n./dst l 0\n./linked d 0\n./linked/b f 0\n./renamed d 0\n"
         "./.spare/doc:theirs\n./linked/b:old\n"},
        // The destination's name is never free.
        {false, Meddling::makesTheDestination, true,
         "./dst d 0\n./dst/a f 0\n./other d 40001\n./other/doc f 40001\n./dst/a:new\n./other/doc:theirs\n"},
        {true, Meddling::makesTheDestination, true,
         "./dst d 0\n./dst/a f 0\n./linked d 0\n./linked/b f 0\n./other d 40001\n./other/doc f 40001\n"
         "./dst/a:new\n./linked/b:old\n./other/doc:theirs\n"},
    };
    for (const auto& row : cases) {
        // As in `/tmp`, everyone may make entries here, but the sticky bit reserves renaming and
        // deleting to the owners and root. The second user can therefore only take a free name.
        ASSERT_EQ(chmod(there.c_str(), 01777), 0);
        put("src/a", "new");
        put(there / (row.link ? "linked/b" : "dst/b"), "old");
        if (row.link) fs::create_directory_symlink(there / "linked", there / "dst");
        put(there / "other/doc", "theirs");
        outputOf("chown -R " + ownerAndGroup(kFirstUser) + " " + (there / "other").string());
        std::atomic<bool> meddled = false;
        std::atomic<unsigned> tries = 0;
        const auto meddle = [&](int, const fs::path&) {
            if (meddled) return;
            ++tries;
            if (row.meddling == Meddling::makesTheDestination) {
                // mkdir fails while the name is taken, so `meddled` stays false and the attempt is
                // repeated at every open that the watch reports. Success would mean that the move
                // had left a gap.
                meddled = resultAs(kSecondUser, [&] { return mkdir((there / "dst").c_str(), 0755) == 0; }) == 1;
                return;
            }
            for (const auto& entry : fs::directory_iterator(there)) {
                // After the swap a hidden entry exists again, namely the folder just put there.
                // The flag keeps the rest of the iteration from treating it as the next one to
                // move away.
                if (meddled || !entry.path().filename().string().starts_with(".")) continue;
                fs::rename(entry.path(), there / "renamed");
                fs::rename(there / "other", entry.path());
                meddled = true;
            }
        };
        // Opens of folders count too, which gives the meddling more moments to act in than the
        // single file of the source would.
        const OpenWatch watch("src", meddle, OpenWatch::Opens::alsoOfFolders);
        if (!mayWatch(watch)) return;
        const std::string what = std::string(row.link ? "a link, " : "a folder, ") +
                                 (row.meddling == Meddling::makesTheDestination ? "made" : "taken");
        EXPECT_EQ(MoveFolder(L"src", withBackslashes(there / "dst")), row.moved) << what;
        // Others acted while the move was under way.
        EXPECT_GT(tries, 0u) << what;
        EXPECT_EQ(fs::exists("src/a"), !row.moved) << what;
        // The hidden name is not known beforehand, so sed replaces it. The first pattern ends at a
        // slash or a space, the second at a slash or the colon that grep puts behind the path.
        EXPECT_EQ(outputOf("cd " + there.string() + " && find . -mindepth 1 -printf '%p %y %U\\n' | " +
                           "sed 's|^\\./\\.[^/ ]*|./.spare|' | LC_ALL=C sort && grep -r '' . | " +
                           "sed 's|^\\./\\.[^/:]*|./.spare|' | LC_ALL=C sort"),
                  row.stands)
            << what;
        fs::remove_all("src");
        for (const auto& entry : fs::directory_iterator(there)) fs::remove_all(entry.path());
    }
}

TEST_F(ApiWrapFiles, AWholeCopyReplacesTheOldDestinationThoughItsSourceStays) {
    if (!inOwnNamespaces()) return;
    const TempFolder otherDrive("/dev/shm");
    const fs::path mountPoint = otherDrive.path() / "src/mount";
    put(otherDrive.path() / "src/a", "new");
    fs::create_directories(mountPoint);
    outputOf("mount -t tmpfs none " + mountPoint.string());
    // Written after the mount, so the file lies on the mounted file system and not in the folder
    // underneath.
    put(mountPoint / "m", "mounted");
    put("dst/b", "old");
    // A mount point cannot be removed, so the source stays and the call reports failure. The copy
    // was complete by then, though, and has taken the place of `dst`.
    EXPECT_FALSE(MoveFolder(withBackslashes(otherDrive.path() / "src"), L"dst"));
    EXPECT_EQ(allFiles(), "dst/a:new\ndst/mount/m:mounted\n");
    EXPECT_EQ(outputOf("find . -mindepth 1 | LC_ALL=C sort"), "./dst\n./dst/a\n./dst/mount\n./dst/mount/m\n");
    EXPECT_TRUE(fs::is_directory(mountPoint));
    // The mount has to go before `otherDrive` is destroyed, or its folder could not be removed.
    outputOf("umount " + mountPoint.string());
}

TEST_F(ApiWrapFiles, AMoveReplacesTheOldDestinationWhereNamesCannotBeExchanged) {
    if (!inOwnNamespaces()) return;
    // From here on the process cannot swap two names in one step, so the replacement has to work
    // with plain renames.
    refuseRenameFlags();
    const TempFolder otherDrive("/dev/shm");
    for (const bool fromOtherDrive : {false, true}) {
        for (const bool link : {false, true}) {
            const fs::path source = fromOtherDrive ? otherDrive.path() / "src" : fs::path("src");
            put(source / "a", "new");
            put(link ? "linked/b" : "dst/b", "old");
            if (link) fs::create_directory_symlink("linked", "dst");
            EXPECT_TRUE(MoveFolder(withBackslashes(source), L"dst")) << fromOtherDrive << link;
            // One list covers both drives: the source is gone, no spare name is left, and of a
            // linked destination only the link was replaced, with `linked/b` untouched.
            EXPECT_EQ(
                outputOf("find . " + otherDrive.path().string() + " -mindepth 1 -printf '%p %y\\n' | LC_ALL=C sort"),
                link ? "./dst d\n./dst/a f\n./linked d\n./linked/b f\n" : "./dst d\n./dst/a f\n")
                << fromOtherDrive << link;
            EXPECT_EQ(contentOf("dst/a"), "new");
            for (const char* name : {"dst", "linked"}) fs::remove_all(name);
        }
    }
}

TEST_F(ApiWrapFiles, AMoveThatCannotReplaceAMountedDestinationPutsItsSourceBack) {
    if (!inOwnNamespaces()) return;
    const TempFolder otherDrive("/dev/shm");
    fs::create_directory("dst");
    // A mount point can be neither renamed nor removed, so the old destination cannot make way,
    // whatever the source is.
    outputOf("mount -t tmpfs none dst");
    put("dst/b", "mounted");
    // From the other drive, also a source that can be copied whole but not removed, for a drive is mounted inside it.
    for (const auto& [fromOtherDrive, mountedInside] : {std::pair{false, false}, {true, false}, {true, true}}) {
        const fs::path source = fromOtherDrive ? otherDrive.path() / "src" : fs::path("src");
        put(source / "sub/a", "new");
        // A mode that differs from the usual default shows whether a source that was put back also
        // got its permissions back.
        outputOf("chmod 0750 " + (source / "sub").string());
        if (mountedInside) {
            fs::create_directory(source / "mount");
            outputOf("mount -t tmpfs none " + (source / "mount").string());
            put(source / "mount/m", "mounted");
        }
        const std::string before = treeOf(source);
        EXPECT_FALSE(MoveFolder(withBackslashes(source), L"dst")) << fromOtherDrive << mountedInside;
        EXPECT_EQ(treeOf(source), before) << fromOtherDrive << mountedInside;
        // Only a source from this drive is listed beside `dst`. A copy that was set aside here
        // under a hidden name would add a line.
        EXPECT_EQ(outputOf("ls -A . dst"), fromOtherDrive ? ".:\ndst\n\ndst:\nb\n" : ".:\ndst\nsrc\n\ndst:\nb\n")
            << fromOtherDrive << mountedInside;
        EXPECT_EQ(outputOf("ls -A " + otherDrive.path().string()), fromOtherDrive ? "src\n" : "")
            << fromOtherDrive << mountedInside;
        if (mountedInside) outputOf("umount " + (source / "mount").string());
        fs::remove_all(source);
    }
    outputOf("umount dst");
}

TEST_F(ApiWrapFiles, NestedFoldersAreLeftUntouched) {
    put("a/b/file", "1");
    fs::create_directory_symlink("a", "link");
    // The same folder, another spelling of it, a folder inside it, one that does not exist yet,
    // and two ways in through a link: comparing the texts of the paths would not be enough.
    for (const wchar_t* inside : {L"a", L".\\a\\", L"a\\b", L"a\\new", L"link", L"link\\b"}) {
        EXPECT_FALSE(CopyFolder(L"a", inside, true) || MoveFolder(L"a", inside) || MoveFolder(inside, L"a")) << inside;
    }
    EXPECT_EQ(outputOf("find a"), "a\na/b\na/b/file\n");
}

TEST_F(ApiWrapFiles, ACopyIntoTheParentNeverWritesIntoItsSource) {
    put("a/b/x", "outer");
    EXPECT_TRUE(CopyFolder(L"a\\b", L"a", true));
    // The first copy turned `a/b/x` into `a/x`. Now the source has a folder `b` of its own, and
    // copying `a/b/b/x` would land on `a/b/x`, inside the source, so the call has to refuse.
    put("a/b/b/x", "inner");
    EXPECT_FALSE(CopyFolder(L"a\\b", L"a", true));
    EXPECT_EQ(allFiles(), "a/b/b/x:inner\na/b/x:outer\na/x:outer\n");
}

TEST_F(ApiWrapFiles, SizesAndDrives) {
    put("f", "");
    // The file is sparse and takes up hardly any space. Only the low 32 bits of its size are
    // reported: 5 GiB less 4 GiB leaves 1 GiB, or `1ul << 30`.
    fs::resize_file("f", 5LL << 30);
    unsigned long size = 0;
    EXPECT_EQ(GetFileSize(L"f", &size), 0);
    EXPECT_EQ(size, 1ul << 30);
    EXPECT_EQ(GetFileSize(nullptr, &size), -1);
    EXPECT_EQ(GetFileSize(L"missing", &size), -2);
    // A path that does not exist yet still belongs to a drive, here to that of the current folder;
    // the next one belongs to procfs.
    EXPECT_TRUE(IsSameDrive(L"f", L"not\\yet"));
    EXPECT_FALSE(IsSameDrive(L"f", L"\\proc\\missing"));
}

TEST_F(ApiWrapFiles, TimesAreLocal) {
    const ScopedVariable zone("TZ", "Asia/Shanghai");
    // Shanghai is 8 hours ahead of UTC, so 20:01:02 on the leap day becomes 04:01:02 on 1 March,
    // and midnight becomes 08:00.
    outputOf("touch -m -d '2024-02-29 20:01:02.345 UTC' f && touch -a -d '2001-01-01 UTC' f");
    SYSTEMTIME created, accessed, written;
    EXPECT_EQ(GetFileTimes(L"f", &created, &accessed, &written), 0);
    EXPECT_THAT(fieldsOf(written), ElementsAre(2024, 3, 1, 5, 4, 1, 2, 345));
    EXPECT_THAT(fieldsOf(accessed), ElementsAre(2001, 1, 1, 1, 8, 0, 0, 0));
    // touch cannot set the time of creation, so only a lower bound can be checked.
    EXPECT_GE(created.wYear, 2024);
    EXPECT_EQ(GetFileTimes(L".", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(GetFileTimes(L"missing", &created, nullptr, nullptr), -1);

    // More nanoseconds than 64 bits hold, on a file system that keeps any time.
    const TempFolder memory("/dev/shm");
    outputOf("touch -d '2300-01-01 UTC' " + (memory.path() / "f").string());
    EXPECT_EQ(GetFileTimes(withBackslashes(memory.path() / "f"), nullptr, nullptr, &written), 0);
    EXPECT_THAT(fieldsOf(written), ElementsAre(2300, 1, 1, 1, 8, 0, 0, 0));

    SYSTEMTIME local;
    // The year lies beyond 2038, where a 32-bit count of seconds ends.
    UtcStringToLocalTime(L"2040-02-29 20:01:02", &local);
    EXPECT_THAT(fieldsOf(local), ElementsAre(2040, 3, 1, 4, 4, 1, 2, 0));
    // A missing time of day, a day that does not exist, a fragment and an empty text all give
    // 2024-01-01 00:00:00 UTC, which is Monday 08:00 here. `local` still holds the year 2040 at
    // first, so it must really be overwritten.
    for (const wchar_t* text : {L"2024-01-01", L"2024-02-30 00:00:00", L"20", L""}) {
        UtcStringToLocalTime(text, &local);
        EXPECT_THAT(fieldsOf(local), ElementsAre(2024, 1, 1, 1, 8, 0, 0, 0));
    }

    std::wstring now;
    EXPECT_EQ(GetUtcTimeString(now), 0);
    // `date` turns the text back into seconds, and ten minutes of slack allow for a slow machine.
    EXPECT_NEAR(std::stod(outputOf("date +%s -d '" + narrow(now) + " UTC'")), std::time(nullptr), 600);
}

TEST_F(ApiWrapFiles, ModulesAndTemporaryFiles) {
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(GetModulePath(nullptr), withBackslashes(program));
    EXPECT_EQ(GetModuleDir(nullptr), withBackslashes(program.parent_path()));
    EXPECT_EQ(GetModuleName(nullptr), L"apiwrap_test");
    // `stdout` points into the C library, so an address inside a module is enough to find it. Only
    // the last extension is dropped, which turns `libc.so.6` into `libc.so`.
    EXPECT_EQ(GetModuleName(stdout), L"libc.so");
    EXPECT_EQ(IsWow64(), 0);

    const ScopedVariable temporary("TMPDIR", folder().c_str());
    EXPECT_NE(CreateTempFile(), CreateTempFile());
    // Each call leaves an empty file behind, so its name is already taken when the next call looks
    // for one.
    EXPECT_THAT(outputOf("find . -type f -empty"), MatchesRegex("(\\./api[0-9a-f]+\\.tmp\n){2}"));
    const ScopedVariable missing("TMPDIR", "missing");
    EXPECT_EQ(CreateTempFile(), L"");

    std::wstring value;
    const ScopedVariable unset("TEMP", nullptr);
    EXPECT_EQ(GetTempEnv(value), -1);
    // The letter outside ASCII shows that the value is decoded as UTF-8 and not widened byte by
    // byte.
    const ScopedVariable set("TEMP", "/é");
    EXPECT_EQ(GetTempEnv(value), 0);
    EXPECT_EQ(value, L"/é");
}

TEST_F(ApiWrapFiles, TemporaryFilesAreTheCallersAlone) {
    if (!mayActAsOthers()) return;
    // The folder lets everyone in, so only the mode of the file itself can make the second user's
    // attempt fail.
    fs::permissions(folder(), fs::perms::all | fs::perms::sticky_bit);
    const ScopedVariable temporary("TMPDIR", folder().c_str());
    // A umask of 0 takes nothing away from the mode, so the 0600 seen below must come from
    // `CreateTempFile`.
    const mode_t previousUmask = ::umask(0);
    const std::wstring path = CreateTempFile();
    ::umask(previousUmask);
    const std::string name = narrow(GetFileName(path));
    ASSERT_NE(name, "");
    EXPECT_EQ(outputOf("stat -c '%A %u %g' " + name), "-rw------- 0 0\n");
    EXPECT_FALSE(opensAs(kSecondUser, folder() / name, O_RDONLY));
}

TEST(ApiWrapSystem, GuidsAreRandom) {
    std::wstring first, second;
    EXPECT_EQ(CreateGuidString(first) + CreateGuidString(second), 0);
    EXPECT_NE(first, second);
    // The fixed 4 is the version of a random UUID, and the digit from 8 to b holds its variant.
    EXPECT_THAT(narrow(first), MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
}

TEST(ApiWrapSystem, ResourcesAreFoundByTypeAndNumber) {
    void* data = nullptr;
    // Only the low 16 bits count as the number: 0x10007 finds resource 7.
    const int size = LoadResourceData(0x10007, L"OTHER", &data);
    ASSERT_GT(size, 0);
    EXPECT_EQ(std::string(static_cast<char*>(data), size), "linked in\n");
    EXPECT_GT(LoadResourceData(7, L"TEXT", &data), 0);
    EXPECT_EQ(LoadResourceData(8, L"TEXT", &data), -2);
    EXPECT_EQ(LoadResourceData(3, L"GNU", &data), -2);
    EXPECT_EQ(LoadResourceData(7, L"TEXT", nullptr), -1);
}

}  // namespace
}  // namespace ApiWrap
