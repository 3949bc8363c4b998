/*
 * Runs the tar writer on a scratch folder and checks what reaches its output callback, either byte
 * for byte or by letting GNU tar list and extract it. A recorder stands in for the real output: it
 * keeps the bytes, counts the calls and can refuse one of them, numbered from 0. Entries go in
 * through addAll(), addFile() or addStream(), and finish() closes the archive, after which the
 * same writer can begin another. Negative codes tell which step failed, so they are pinned
 * exactly.
 */
#include "quarn/archive/tarwriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

#include "support/recorder.h"
#include "support/support.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using support::outputOf;
using support::printedBy;
using support::put;
using support::Recorder;
using support::withBackslashes;

// The recorder is declared before the writer, which takes its callback while the members are
// built. The constructor body runs after that, so the writer gets the name "src" before the folder
// exists. Assigning a new Recorder empties m_output and leaves the writer connected to it.
class TarWriter : public support::InTempFolder {
protected:
    TarWriter() { fs::create_directory("src"); }

    /// Finishes the archive and runs GNU tar on it.
    std::string tar(const std::string& arguments) {
        EXPECT_EQ(m_writer.finish(), 0);
        put("out.tar", m_output.bytes);
        return outputOf("tar --quoting-style=literal -f out.tar " + arguments);
    }

    Recorder m_output;
    CTarWriter m_writer{L"src", m_output.callback()};
};

/// Zeros, with the given texts at their offsets.
std::string blockWith(std::initializer_list<std::pair<int, std::string>> fields) {
    std::string block(512, '\0');
    for (const auto& [offset, text] : fields) block.replace(offset, text.size(), text);
    return block;
}

// Hands out one piece per call, then 0 for the end. A piece longer than the capacity loses its
// tail, as `next` moves on regardless. The callback type has a const buffer although a reader must
// fill it, hence the cast.
FuncOnOutput readerOf(std::vector<std::string> pieces) {
    return [pieces, next = 0U](const char* buffer, int capacity) mutable {
        return next < pieces.size() ? static_cast<int>(pieces[next++].copy(const_cast<char*>(buffer), capacity)) : 0;
    };
}

TEST_F(TarWriter, WritesExactHeaders) {
    put("src/é/f", "abc");
    // The times are set last, since creating "f" changes the time of its folder. 1700000000 is
    // 14524770400 in octal, the text expected at offset 136.
    outputOf("touch -d @1700000000 src/é/f src/é");
    ASSERT_EQ(m_writer.addAll(true), 0);
    ASSERT_EQ(m_writer.addStream(L"s", 5, readerOf({"he", "llo"})), 0);
    EXPECT_EQ(tar("-xO"), "abchello");

    const auto header = [](const char* name, const char* mode, const char* size, const char* sum, const char* type) {
        return blockWith({{0, name},
                          {100, mode},
                          {108, "0000000"},
                          {116, "0000000"},
                          {124, size},
                          {136, "14524770400"},
                          {148, sum + "\0 "s},
                          {156, type},
                          {257, "ustar  "},
                          {297, "None"}});
    };
    // A checksum adds up the header bytes with its own eight counted as spaces. For the stream,
    // 115 for "s", 533 for the size digits, 48 for "0", 77 for "M" and 256 for the spaces give
    // 1029, which is 2005 in octal.
    EXPECT_EQ(m_output.bytes,
              header("é", "0000777", "00000000000", "007347", "5") +
                  header("é\\f", "0000666", "00000000003", "007644", "0") + blockWith({{0, "abc"}}) +
                  blockWith({{0, "s"}, {124, "00000000005"}, {148, "002005\0 "s}, {156, "0"}, {500, "M"}}) +
                  blockWith({{0, "hello"}}) + std::string(1024, '\0'));
}

// Names sort without regard to case, so "logo.bin" precedes "Q5". Folders that start with a dot
// are left out with their content, but the file ".empty" goes in.
TEST_F(TarWriter, WalksInNameOrderAndPadsToBlocks) {
    const std::string large = support::noise(200'000), even = support::noise(1024, 2);
    put("src/logo.bin", even);
    put("src/Q5/800x480/logo.bin", large);
    put("src/Q5/.skipped/file", "x");
    put("src/.skipped/file", "x");
    put("src/.empty", "");
    ASSERT_EQ(m_writer.addAll(true), 0);
    EXPECT_EQ(tar("-t"), ".empty\nlogo.bin\nQ5\nQ5\\800x480\nQ5\\800x480\\logo.bin\n");
    // Five headers, 1024 bytes that need no padding, 200'000 bytes padded to 391 blocks, and two
    // closing blocks.
    EXPECT_EQ(m_output.bytes.size(), 5 * 512 + 1024 + 200'192 + 1024U);
    EXPECT_TRUE(tar("-xO") == even + large);
}

TEST_F(TarWriter, AnArchiveWithoutEntriesStaysEmpty) {
    EXPECT_EQ(m_writer.addAll(true), 0);
    EXPECT_EQ(m_writer.finish(), 0);
    EXPECT_EQ(m_output.calls, 0);
}

TEST_F(TarWriter, AddsOnlyPathsBelowTheSourceFolder) {
    put("src/a/b", "1");
    put("src/c:d", "2");
    put("src2/file", "3");
    // The full path of the source folder occurs in the middle of this one, so it has to be matched
    // at the start and not just anywhere.
    const fs::path nested = folder() / "other" / folder().relative_path() / "src/file";
    put(nested, "4");

    EXPECT_EQ(m_writer.addFile(L"a/", false), 0);
    EXPECT_EQ(m_writer.addFile(withBackslashes(folder() / "src/a/../a/b"), true), 0);
    EXPECT_EQ(m_writer.addFile(L"c:d", true), 0);
    EXPECT_EQ(m_writer.addFile(L"", true), -2);
    EXPECT_EQ(m_writer.addFile(L"missing", true), -3);
    for (const std::wstring& outside : {L"..\\src2\\file"s, L"."s, L".\\"s, withBackslashes(nested)}) {
        EXPECT_EQ(m_writer.addFile(outside, true), -6);
    }
    EXPECT_EQ(m_writer.addAll(false), 0);
    EXPECT_EQ(tar("-t"), "a\na\\b\nc:d\na\nc:d\n");
}

// A link to a folder becomes an entry but is not followed, which keeps "sub\loop" from recursing
// without end. A link to a file goes in with the content of its target, so "content" comes out
// twice.
TEST_F(TarWriter, NoWalkEntersALinkToAFolder) {
    put("outside/named", "x");
    put("src/sub/file", "content");
    fs::create_directory_symlink("../outside", "src/link");
    fs::create_directory_symlink("..", "src/sub/loop");
    fs::create_symlink("file", "src/sub/same");
    EXPECT_EQ(m_writer.addAll(true), 0);
    EXPECT_EQ(m_writer.addFile(L"link\\", true), 0);
    EXPECT_EQ(m_writer.addFile(L"link\\named", true), 0);
    EXPECT_EQ(tar("-t"), "link\nsub\nsub\\file\nsub\\loop\nsub\\same\nlink\nlink\\named\n");
    EXPECT_EQ(tar("-xO"), "contentcontentx");
}

TEST_F(TarWriter, TheFilterDropsAndRenames) {
    for (const char* name : {"src/dropped/kept", "src/emptied", "src/renamed"}) put(name, "x");
    // Dropping a folder does not drop what lies in it, an emptied name falls back to the original,
    // and 100 bytes fill the name field to its end.
    m_writer.init(L"src", m_output.callback(),
                  [&](const std::wstring& path, const struct _stat64&, std::wstring& name) {
                      EXPECT_EQ(path, withBackslashes(folder() / "src") + L'\\' + name);
                      if (name == L"emptied") name.clear();
                      if (name == L"renamed") name.assign(100, L'n');
                      return name != L"dropped";
                  });
    EXPECT_EQ(m_writer.addAll(true), 0);
    EXPECT_EQ(tar("-t"), "dropped\\kept\nemptied\n" + std::string(100, 'n') + "\n");
}

TEST_F(TarWriter, StopsAtTheFirstEntryThatCannotGoIn) {
    const auto huge = [](const fs::path& at) {
        put(at, "");
        fs::resize_file(at, 1ULL << 31);
    };
    const auto dangling = [](const fs::path& at) { fs::create_symlink("nowhere", at); };
    // The first name has 100 characters but 101 bytes in UTF-8: 1 for "m", 98 for the "n" and 2
    // for "é". The size of `huge` is one more than INT_MAX.
    const struct {
        std::function<void(const fs::path&)> make;
        int atTop, below;
    } cases[] = {
        {[](const fs::path& at) { put(at.string() + std::string(98, 'n') + "é", "x"); }, -101, -101},
        {[](const fs::path& at) { put(at.string() + "😀", "x"); }, -101, -101},
        {[](const fs::path& at) { mkfifo(at.c_str(), 0600); }, -101, -101},
        {huge, -101, -101},
        {dangling, -2, -7},
    };
    for (const auto& row : cases) {
        for (const bool atTop : {true, false}) {
            fs::remove_all("src");
            const fs::path place = atTop ? "src" : "src/d/d";
            // "a" sorts before "m", while "y" and "z" sort after it, so the listing shows that the
            // walk stopped right there, in the folders above as well.
            for (const fs::path& file : {place / "a", place / "y", fs::path("src/z")}) put(file, "x");
            row.make(place / "m");
            m_output = {};
            EXPECT_EQ(m_writer.addAll(true), atTop ? row.atTop : row.below);
            EXPECT_EQ(tar("-t"), atTop ? "a\n" : "d\nd\\d\nd\\d\\a\n");
        }
    }
    // Works on the tree of the last round, with the dangling link in "src/d/d".
    EXPECT_EQ(
        printedBy([&] { EXPECT_EQ(m_writer.addFile(L"d", true), -7); }),
        "CTarWriter::addFile listDir64 " + fs::path(withBackslashes(folder() / "src/d/d")).string() + " error -4\n");
}

TEST_F(TarWriter, AFileThatChangesItsSizeFails) {
    const struct { int before, after; } cases[] = {{600, 599}, {600, 601}, {600, 0}, {0, 1}, {65536, 65537}, {600, -1}};
    for (const auto& row : cases) {
        put("src/file", std::string(row.before, 'x'));
        Recorder output;
        // The filter runs after the size was taken and before the content is read, so a change
        // made here contradicts the header.
        CTarWriter writer(L"src", output.callback(), [&](const std::wstring&, const struct _stat64&, std::wstring&) {
            row.after < 0 ? void(fs::remove("src/file")) : fs::resize_file("src/file", row.after);
            return true;
        });
        EXPECT_EQ(writer.addAll(true), -103) << row.before << ' ' << row.after;
        EXPECT_LE(output.bytes.size(), 512U + row.before);
    }
}

TEST_F(TarWriter, ContentThatIsTakenInPartFails) {
    put("src/file", std::string(600, 'x'));
    // Takes the header whole, but just 512 of the 600 content bytes.
    CTarWriter writer(L"src", [](const char*, int length) { return std::min(length, 512); });
    EXPECT_EQ(writer.addAll(true), -103);
}

// The source is longer than the sizes asked for, so a reader offered too much room would return
// bytes beyond the entry.
TEST_F(TarWriter, AStreamReaderIsOfferedNoMoreThanRemains) {
    put("source", support::noise(200'000));
    for (const int size : {1, 65535, 65537, 150'000}) {
        m_output = {};
        const int fd = open("source", O_RDONLY | O_CLOEXEC);
        const auto readSource = [fd](const char* buffer, int capacity) {
            return static_cast<int>(read(fd, const_cast<char*>(buffer), capacity));
        };
        EXPECT_EQ(m_writer.addStream(L"s", size, readSource), 0) << size;
        close(fd);
        EXPECT_TRUE(tar("-xO") == support::contentOf("source").substr(0, size)) << size;
    }
}

TEST_F(TarWriter, TellsWhyAnEntryFailed) {
    mkfifo("src/pipe", 0600);
    EXPECT_EQ(printedBy([&] { m_writer.addFile(L"pipe", false); }), "Unknown filetype\n");
    put("src/file", "x");
    m_output = {.refusedCall = 1};
    EXPECT_THAT(printedBy([&] { m_writer.addFile(L"file", false); }),
                testing::MatchesRegex(".*\n CTarWriter::addFile readFile64 .*src.file error -4\n"));
}

TEST_F(TarWriter, ClosesAnArchiveOfMoreThanTwoGiB) {
    long long size = 0;
    CTarWriter writer(L"src", [&size](const char*, int length) {
        size += length;
        return length;
    });
    const auto reader = [missing = INT_MAX](const char*, int capacity) mutable {
        const int count = std::min(missing, capacity);
        missing -= count;
        return count;
    };
    EXPECT_EQ(writer.addStream(L"s", INT_MAX, reader), 0);
    EXPECT_EQ(writer.finish(), 0);
    // INT_MAX bytes need one byte of padding to reach 2^31; header and closing blocks come on top.
    EXPECT_EQ(size, 512 + (1LL << 31) + 1024);
}

TEST_F(TarWriter, NamesTheWriteThatWasRefused) {
    put("src/sub/file", "x");
    // The calls are the header of "sub", the header of "file", the content and the padding. A
    // stream has the last three kinds.
    const int fileCodes[] = {-102, -102, -103, -104}, streamCodes[] = {-2, -6, -4};
    for (int call = 0; call < 4; ++call) {
        m_output = {.refusedCall = call};
        EXPECT_EQ(m_writer.addAll(true), fileCodes[call]);
        EXPECT_EQ(m_output.calls, call + 1);
    }
    for (int call = 0; call < 3; ++call) {
        m_output = {.refusedCall = call};
        EXPECT_EQ(m_writer.addStream(L"s", 1, readerOf({"x"})), streamCodes[call]);
    }
    m_output = {.refusedCall = 0};
    EXPECT_EQ(m_writer.finish(), -7);
}

TEST_F(TarWriter, RefusesBadArgumentsAndReaders) {
    EXPECT_EQ(m_writer.addStream(L"s", 0, readerOf({"x"})), -2);
    for (const std::wstring& name : {L""s, std::wstring(101, L'n'), L"a\0b"s}) {
        EXPECT_EQ(m_writer.addStream(name, 1, readerOf({"x"})), -2);
    }
    EXPECT_EQ(m_output.calls, 0);
    EXPECT_EQ(m_writer.addStream(L"s", 2, readerOf({"x"})), -5);
    EXPECT_EQ(m_writer.addStream(L"s", 100'000, [](const char*, int capacity) { return capacity + 1; }), -6);

    CTarWriter writer;
    EXPECT_EQ(writer.init(L"", m_output.callback()), -1);
    EXPECT_EQ(writer.init(std::wstring(300, L'n'), m_output.callback()), -2);
    EXPECT_THAT((std::array{writer.addAll(true), writer.addFile(L"a", true), writer.addStream(L"s", 1, readerOf({"x"})),
                            writer.finish()}),
                testing::Each(-1));
    // init() accepts a missing folder; the error shows when addAll() walks it.
    EXPECT_EQ(writer.init(L"missing", m_output.callback()), 0);
    EXPECT_EQ(writer.addAll(true), -2);
}

}  // namespace
}  // namespace quarn
