#include "quarn/http/download.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "quarn/http/fields.h"
#include "quarn/http/peers.h"
#include "support/otherusers.h"

namespace quarn {
namespace {

namespace fs = std::filesystem;
using support::contentOf;
using support::put;
using testing::AllOf;
using testing::HasSubstr;
using testing::StartsWith;

using Files = std::map<std::string, std::string>;

/// The content of each file, and what each link leads to, in `folder` and the folders in it.
Files filesIn(const fs::path& folder) {
    Files files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const fs::path& path = entry.path();
        files[path.lexically_relative(folder)] = entry.is_symlink()        ? "-> " + fs::read_symlink(path).string()
                                                 : entry.is_regular_file() ? contentOf(path)
                                                                           : "(neither file nor link)";
    }
    return files;
}

void giveTo(const support::User& user, const fs::path& path) {
    ASSERT_EQ(::chown(path.c_str(), user.uid, user.gid), 0) << path;
}

using DownloadFromAiohttp = WithAiohttp;

TEST_F(DownloadFromAiohttp, GoesOnWhereItWasBrokenOff) {
    const std::string content = support::noise(1000000);
    put("content", content);
    put("in/文件", "old");
    EXPECT_EQ(downloadFile(url("/halfway/content"), "in\\文件", {}, ""), -8);
    const Files broken = filesIn("in");
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken.at("文件"), "old");
    EXPECT_TRUE(broken.rbegin()->second == content.substr(0, 500000));

    std::vector<std::int64_t> positions;
    const auto note = [&](std::int64_t position, std::int64_t total) {
        EXPECT_EQ(total, 1000000);
        positions.push_back(position);
        return 0;
    };
    CHttpHeader response;
    ASSERT_EQ(downloadFile(url("/halfway/content"), "in\\文件", note, &response, {}, ""), 0);
    EXPECT_TRUE(filesIn("in") == (Files{{"文件", content}}));
    EXPECT_EQ(detail::fieldValue(response, "Content-Range"), "bytes 500000-999999/1000000");
    EXPECT_GT(positions.at(0), 500000);
    EXPECT_EQ(positions.back(), 1000000);
}

/// The resource is "abcdef", and its ETag a text whose MD5 is in RFC 1321.
const std::string kTag = "ETag: abc\r\n";
const std::string kPartial = "t@900150983cd24fb0d6963f7d28e17f72";
const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n" + kTag + "\r\n";
const std::string kHeadWithoutSize = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n" + kTag + "\r\n";
const std::string kWhole = replyWith("abcdef", kTag);

using DownloadFile = support::InTempFolder;

TEST_F(DownloadFile, AsksTwiceForPlainBytesAndSweepsOnlyItsOwnLeftovers) {
    const std::string hash = "0123456789abcdefABCDEF0123456789";
    Files kept = {{"t@" + hash + '0', "1"}, {"t@" + std::string(32, 'g'), "2"}, {"u@" + hash, "3"}};
    for (const auto& [name, content] : kept) put(name, content);
    put("t@" + hash, "of another version");

    CannedServer server({kHead, kWhole});
    ASSERT_EQ(downloadFile(server.url("/r"), "t", {{"k", "v"}}, "eth0"), 0);
    kept["t"] = "abcdef";
    EXPECT_EQ(filesIn("."), kept);
    const auto plain = HasSubstr("Accept-Encoding: identity\r\n");
    EXPECT_THAT(server.requests(), testing::ElementsAre(AllOf(StartsWith("HEAD /r?k=v "), plain),
                                                        AllOf(StartsWith("GET /r?k=v "), plain)));
}

TEST_F(DownloadFile, JoinsOnlyBytesThatBelongTogether) {
    const auto rest = [](const std::string& body, const std::string& tag) {
        return replyWith(body, "Content-Range: bytes 2-" + std::to_string(body.size() + 1) + "/6\r\n" + tag, 206);
    };
    const auto part = [](const std::string& body, const std::string& range) {
        return replyWith(body, range + kTag, 206);
    };
    const auto holding = [](const std::string& partial) { return Files{{"t", "old"}, {kPartial, partial}}; };
    const Files done = {{"t", "abcdef"}}, dropped = {{"t", "old"}}, kept = holding("ab");
    const std::string zipped = support::outputOf("printf abcdef | gzip");
    const std::string wrongCheck = zipped.substr(0, zipped.size() - 8) + std::string(8, 'x');
    const struct {
        const char* name;
        std::string partial;
        std::vector<std::string> replies;
        int result;
        Files after;
    } cases[] = {
        {"resumed", "ab", {kHead, rest("cdef", kTag)}, 0, done},
        {"resumed, size unknown", "ab", {kHeadWithoutSize, rest("cdef", "")}, 0, done},
        {"complete already", "abcdef", {kHead}, 0, done},
        {"too large", "1234567", {kHead, kWhole}, 0, done},
        {"coded all the same", "123456", {replyWith("coded!", kTag + "Content-Encoding: br\r\n"), kWhole}, 0, done},
        {"changed after the HEAD", "ab", {kHead, rest("CDEF", "ETag: new\r\n")}, -8, dropped},
        {"changed, first attempt", "", {kHead, replyWith("ABCDEF", "ETag: new\r\n")}, -8, dropped},
        {"range beyond the end", "abcdef", {kHeadWithoutSize, replyWith("", "", 416)}, -8, dropped},
        {"range ignored", "ab", {kHead, kWhole}, -8, dropped},
        {"part from elsewhere", "ab", {kHead, part("abcdef", "Content-Range: bytes 0-5/6\r\n")}, -8, dropped},
        {"part that does not say where", "ab", {kHeadWithoutSize, part("abcdef", "")}, -8, dropped},
        {"part with an unreadable range", "ab", {kHead, part("cdef", "Content-Range: bytes c-f/6\r\n")}, -8, dropped},
        {"error page", "ab", {kHead, replyWith("busy", "ETag: page\r\n", 503)}, -8, kept},
        {"less than the rest", "ab", {kHead, rest("cd", kTag)}, -8, holding("abcd")},
        {"less than the rest, size unknown", "ab", {kHeadWithoutSize, rest("cd", kTag)}, -8, holding("abcd")},
        {"more than the rest", "ab", {kHead, rest("cdefg", kTag)}, -8, holding("abcdefg")},
        {"the rest coded", "ab", {kHead, rest("????", kTag + "Content-Encoding: br\r\n")}, -8, dropped},
        {"the whole coded", "", {kHead, replyWith(zipped, "Content-Encoding: gzip\r\n")}, 0, done},
        {"coded and damaged", "", {kHead, replyWith(wrongCheck, "Content-Encoding: gzip\r\n")}, -8, dropped},
        {"no answer to the GET", "ab", {kHead, ""}, -8, kept},
        {"nothing came before a failure", "", {kHead, replyWith("", kTag, 404)}, -8, dropped},
        {"HEAD refused", "ab", {replyWith("", kTag, 404)}, -3, kept},
        {"no ETag", "ab", {replyWith("")}, -4, kept},
    };
    for (const auto& c : cases) {
        put("t", "old");
        put(kPartial, c.partial);
        const CannedServer server(c.replies);
        EXPECT_EQ(downloadFile(server.url(), "t", {}, ""), c.result) << c.name;
        EXPECT_EQ(filesIn("."), c.after) << c.name;
    }
}

TEST_F(DownloadFile, StartsAfreshInPlaceOfAnythingButItsOwnPartialFile) {
    if (!support::mayActAsOthers()) return;
    put("private", "secret");
    fs::permissions("private", fs::perms::owner_read | fs::perms::owner_write);
    const Files fresh = {{"private", "secret"}, {"t", "abcdef"}};
    const struct {
        const char* name;
        std::function<void()> plant;
        int result;
        Files after;
    } cases[] = {
        {"a link to a private file", [] { fs::create_symlink("private", kPartial); }, 0, fresh},
        {"a link to this folder", [] { fs::create_directory_symlink(".", kPartial); }, 0, fresh},
        {"another user's file that looks like a part",
         [] {
             put(kPartial, "ab");
             giveTo(support::kSecondUser, kPartial);
         },
         0, fresh},
        {"a file of the caller's with another name",
         [] {
             put("notes", "ab");
             fs::create_hard_link("notes", kPartial);
         },
         0,
         {{"notes", "ab"}, {"private", "secret"}, {"t", "abcdef"}}},
        {"an empty folder", [] { fs::create_directory(kPartial); }, 0, fresh},
        {"a folder that holds something",
         [] { put(kPartial + "/inside", "kept"); },
         -8,
         {{"private", "secret"}, {kPartial, "(neither file nor link)"}, {kPartial + "/inside", "kept"}}},
        {"a pipe", [] { ASSERT_EQ(::mkfifo(kPartial.c_str(), 0666), 0); }, 0, fresh},
    };
    const auto head = [](support::Connection& client) {
        client.readThrough("\r\n\r\n");
        client.send(kHead);
    };
    // The rest behind "ab" comes in capitals, so that a download that goes on in what it found shows.
    const auto get = [](support::Connection& client) {
        const bool resumed = client.readThrough("\r\n\r\n").find("\r\nRange: bytes=2-\r\n") != std::string::npos;
        client.send(resumed ? replyWith("CDEF", "Content-Range: bytes 2-5/6\r\n" + kTag, 206) : kWhole);
    };
    for (const auto& c : cases) {
        c.plant();
        const support::ScriptedServer server({head, get});
        EXPECT_EQ(downloadFile(urlOf(server.port()), "t", {}, ""), c.result) << c.name;
        EXPECT_EQ(filesIn("."), c.after) << c.name;
        EXPECT_EQ(support::outputOf("stat -c '%n %A %u' private"), "private -rw------- 0\n") << c.name;
        if (c.result == 0) {
            EXPECT_EQ(support::outputOf("stat -c %u t"), "0\n") << c.name;
        }
        fs::remove_all(kPartial);
        fs::remove("t");
        fs::remove("notes");
    }
}

TEST_F(DownloadFile, WritesNothingWhereAnotherUsersPartialFileCannotBeRemoved) {
    if (!support::mayActAsOthers()) return;
    fs::permissions(folder(), fs::perms::all | fs::perms::sticky_bit);
    put(kPartial, "ab");
    fs::permissions(kPartial, static_cast<fs::perms>(0666));
    giveTo(support::kSecondUser, kPartial);
    const std::string rest = replyWith("cdef", "Content-Range: bytes 2-5/6\r\n" + kTag, 206);
    const CannedServer planted({kHead, rest});
    const auto download = [](const CannedServer& server, const std::string& target) {
        return support::resultAs(support::kFirstUser, [&] { return downloadFile(server.url(), target, {}, ""); });
    };
    EXPECT_EQ(download(planted, "t"), -8);
    EXPECT_EQ(filesIn("."), (Files{{kPartial, "ab"}}));

    // The caller's own part goes on as before.
    const std::string ownPartial = "u" + kPartial.substr(1);
    put(ownPartial, "ab");
    giveTo(support::kFirstUser, ownPartial);
    const CannedServer own({kHead, rest});
    EXPECT_EQ(download(own, "u"), 0);
    EXPECT_EQ(filesIn("."), (Files{{kPartial, "ab"}, {"u", "abcdef"}}));
}

TEST_F(DownloadFile, KeepsItsPartialFileWhenNoDescriptorIsLeftToOpenIt) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer needs two free descriptors to check the type of an object";
#endif
    if (!support::mayActAsOthers()) return;
    giveTo(support::kFirstUser, ".");
    put(kPartial, "ab");
    giveTo(support::kFirstUser, kPartial);
    const CannedServer server({kHead});
    // In a child process, where the limit hinders no thread of the server's.
    const int result = support::resultAs(support::kFirstUser, [&] {
        // The connection of the HEAD stays open for the GET, and takes the last descriptor.
        const int next = ::dup(0);
        ::close(next);
        const support::DescriptorLimit onlyTheConnection(next + 1);
        return downloadFile(server.url(), "t", {}, "");
    });
    EXPECT_EQ(result, -8);
    EXPECT_EQ(filesIn("."), (Files{{kPartial, "ab"}}));
    EXPECT_EQ(support::outputOf("stat -c %u " + kPartial), std::to_string(support::kFirstUser.uid) + "\n");
}

TEST_F(DownloadFile, MakesTheFolderOfItsTarget) {
    const CannedServer server({kHead, kWhole});
    EXPECT_EQ(downloadFile(server.url(), "new/t", {}, ""), 0);
    EXPECT_EQ(filesIn("new"), (Files{{"t", "abcdef"}}));
}

TEST_F(DownloadFile, NeedsASizeForProgressAndANameThatIsFree) {
    const CannedServer server({kHeadWithoutSize, kHead, kWhole});
    const auto progress = [](std::int64_t, std::int64_t) { return 0; };
    EXPECT_EQ(downloadFile(server.url(), "t", progress, nullptr, {}, ""), -5);

    put("t/inside", "kept");
    EXPECT_EQ(downloadFile(server.url(), "t", {}, ""), -9);
    EXPECT_FALSE(fs::exists(kPartial));
    EXPECT_EQ(contentOf("t/inside"), "kept");
}

}  // namespace
}  // namespace quarn
