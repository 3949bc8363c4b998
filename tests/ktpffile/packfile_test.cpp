/*
 * Packs folders with CPackFile and checks the container, the return code and the printed messages,
 * above all when a step fails part way. A container is a head of 768 bytes, the packed payload and
 * a file check of 32 bytes; the payload is written first, then the head, then the check. The
 * fixture prepares a source folder and a container aimed at out/p.osf3, and the work itself
 * happens in PackFinish. Failures come from size limits, from a callback at the first message or
 * from a swap of the staged file, and an earlier output has to outlive them.
 */
#include "ktpffile/packfile.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <utility>

#include "ktpffile/algorithm.h"
#include "platform/descriptor.h"
#include "support/failingclose.h"
#include "support/openwatch.h"
#include "support/packages.h"

namespace {

using namespace support;

class PackFile : public InTempFolder {
protected:
    PackFile() {
        put("source/a", "first");
        put("source/sub/b", noise(20000));
        // The backslash separates folders here too: the file appears as out/p.osf3, and its folder
        // is made on the way.
        m_container.init(L"source", {}, L"out\\p.osf3");
    }

    CPackFile m_container;
};

/// As `printedBy`, and calls `interfere` at the first message. In a good run, that comes right after the payload.
std::string printedWithInterference(const std::function<void()>& action, const std::function<void()>& interfere) {
    struct Listener {
        const std::function<void()>& interfere;
        std::string printed;
    } listener{interfere, ""};
    cookie_io_functions_t io{};
    // The C library takes a plain function pointer, so the lambda captures nothing and gets its
    // state through the cookie.
    io.write = [](void* cookie, const char* data, std::size_t size) {
        Listener& self = *static_cast<Listener*>(cookie);
        // The text is still empty at the first write alone. The packer waits inside its print call
        // meanwhile, so the change is in place before its next step.
        if (self.printed.empty()) self.interfere();
        self.printed.append(data, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE* const console = std::exchange(stdout, fopencookie(&listener, "w", io));
    // Without a buffer, a message reaches the callback as it is printed; with one, it could wait
    // until the stream is closed, when the packing is over.
    std::setbuf(stdout, nullptr);
    action();
    std::fclose(std::exchange(stdout, console));
    return listener.printed;
}

TEST_F(PackFile, WritesAFolderWithItsTextsAndUserKey) {
    // 62 and 255 are lengths that just pass: a description of 63 is refused below, and 255 is the
    // most that a length byte can tell.
    const std::string description(62, 'd'), info(255, 'i');
    m_container.setsFileDescribe(description);
    m_container.setCusTomInfo(info);
    // The percent sign must count as plain text, or the listing could not be opened with the same
    // key.
    m_container.setUsrKey("100%s");
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(m_container.PackFinish(), 0); }), "tgza done 768\n");
    EXPECT_EQ(listingOf("out/p.osf3", "100%s"),
              description + "\n" + info + "\na: first\nsub: folder\nsub\\b: 20000 bytes\n");
}

TEST_F(PackFile, AListPacksOnlyItsPathsAndTheFormWithoutOneDropsIt) {
    put("source/c", "left out");
    m_container.init(L"source", {L"sub", L"a"}, L"listed.osf3");
    EXPECT_EQ(m_container.PackFinish(), 0);
    // Entries come in the order of the list, not of their names, and a folder brings its contents
    // along.
    EXPECT_EQ(listingOf("listed.osf3"), "\n\nsub: folder\nsub\\b: 20000 bytes\na: first\n");

    // Had the earlier list stayed, packing would fail, as source/sub holds neither of its paths.
    m_container.setPayloadInfo(L"source\\sub", L"listed.osf3");
    EXPECT_EQ(m_container.PackFinish(), 0);
    EXPECT_EQ(listingOf("listed.osf3"), "\n\nb: 20000 bytes\n");
}

TEST_F(PackFile, AFailureIsToldAndLeavesTheEarlierFile) {
    put("out/p.osf3", "earlier");
    const std::string noFill = "err_algorithmProduceRandom_77\r\n";
    // The text lengths sit at the edge of their fields. Custom information of 511 characters and
    // its length byte take up 512 bytes, so the random fill is asked for nothing and refuses; 512
    // characters do not fit at all and fail earlier, with another message. The rows aimed at "out"
    // and below p.osf3 fail because a folder or a file is in the way.
    const struct {
        std::function<void(CPackFile&)> spoil;
        int code;
        std::string message;
    } cases[] = {
        {[](CPackFile& c) { c.setsFileDescribe(std::string(63, 'd')); }, -1, noFill},
        {[](CPackFile& c) { c.setCusTomInfo(std::string(511, 'i')); }, -1, noFill},
        {[](CPackFile& c) { c.setCusTomInfo(std::string(512, 'i')); }, -1,
         "err_algorithmUsrOtherInfo_ktpffile/algorithm_55\r\n"},
        {[](CPackFile& c) { c.init(L"missing", {}, L"out/p.osf3"); }, -2, "tgza.init error -1\n"},
        {[](CPackFile& c) { c.init(L"source", {L"missing"}, L"out/p.osf3"); }, -3, ""},
        {[](CPackFile& c) { c.init(L"source", {}, L"out"); }, -1, "tgza done 768\n"},
        {[](CPackFile& c) { c.init(L"source", {}, L"out/p.osf3/p.osf3"); }, -1,
         "locateFile64 error -2\nerr_algorithmPayLoadTGZ_ktpffile/algorithm_242\r\n"},
    };
    for (const auto& row : cases) {
        CPackFile container;
        container.init(L"source", {}, L"out/p.osf3");
        row.spoil(container);
        EXPECT_EQ(printedBy([&] { EXPECT_EQ(container.PackFinish(), row.code); }), row.message);
    }
    // ls -A lists hidden names too, so a staged file left behind would show.
    EXPECT_EQ(outputOf("ls -A . out; cat out/*"), ".:\nout\nsource\n\nout:\np.osf3\nearlier");
}

TEST_F(PackFile, RefusesEmptyPaths) {
    CPackFile container;
    EXPECT_EQ(printedBy([&] {
                  // The message names setPayloadInfo because init hands its paths on to it.
                  EXPECT_EQ(container.init(L"", {}, L"p"), -1);
                  EXPECT_EQ(container.setPayloadInfo(L"source", L""), -1);
                  EXPECT_EQ(container.PackFinish(), -1);
              }),
              "err_setPayloadInfo_92\r\nerr_setPayloadInfo_108\r\nerr_writePayloadData_236\r\n");
}

TEST_F(PackFile, AShortWriteFailsAndTheNextAttemptIsWhole) {
    ASSERT_EQ(m_container.PackFinish(), 0);
    const std::string earlier = contentOf("out/p.osf3");
    // Up to the payload's first byte, into its last block, and into the file check.
    for (const std::size_t room : {std::size_t{768}, earlier.size() - 33, earlier.size() - 1}) {
        // The limit ends with the loop body, which the last attempt below needs in order to
        // succeed.
        const FileSizeLimit limit(room);
        EXPECT_LT(m_container.PackFinish(), 0) << room;
    }
    EXPECT_EQ(outputOf("ls -A out"), "p.osf3\n");
    EXPECT_TRUE(contentOf("out/p.osf3") == earlier);

    EXPECT_EQ(m_container.PackFinish(), 0);
    EXPECT_THAT(listingOf("out/p.osf3"), testing::EndsWith("20000 bytes\n"));
}

TEST_F(PackFile, AFailureAfterThePayloadIsTold) {
    put("out/p.osf3", "earlier");
    // These live outside the call because the callback sets them while PackFinish runs. They are
    // reset before the results are compared, so that they cannot disturb the next row.
    std::optional<FileSizeLimit> limit;
    std::optional<FailingClose> failingClose;
    // With a hole, which takes neither room nor time.
    const auto growTo = [](std::uintmax_t size) {
        for (const auto& file : std::filesystem::directory_iterator("out")) {
            if (file.path().filename() != "p.osf3") std::filesystem::resize_file(file, size);
        }
    };
    const std::string noFileCheck = "err_writeFileCheck_ktpffile/packfile_268\r\n";
    // A limit of 767 is one byte short of the head, which is written after the payload. Growing
    // the staged file to 2^31 - 32 bytes makes it 2^31 with the check, one more than an int holds.
    // At 2^32 + 1000, a size cut to 32 bits would pass for 1000.
    const struct {
        std::function<void()> interfere;
        int code;
        std::string message;
    } cases[] = {
        {[&] { failingClose.emplace(); }, -4, ""},
        {[&] { limit.emplace(767); }, -1, "err_writeHeadData_ktpffile/packfile_215\r\n"},
        {[&] { growTo((1ULL << 31) - 32); }, -1, noFileCheck},
        {[&] { growTo((1ULL << 32) + 1000); }, -1, noFileCheck},
    };
    for (const auto& row : cases) {
        int code = 0;
        const std::string printed = printedWithInterference([&] { code = m_container.PackFinish(); }, row.interfere);
        limit.reset();
        failingClose.reset();
        ASSERT_EQ(std::pair(code, printed), std::pair(row.code, "tgza done 768\n" + row.message));
    }
    EXPECT_EQ(outputOf("ls -A out; cat out/*"), "p.osf3\nearlier");
}

TEST_F(PackFile, WritesOnlyTheFileThatItMadeWhateverIsPutAtItsName) {
    namespace fs = std::filesystem;
    put("out/p.osf3", "earlier");
    const std::string secret = noise(4096);
    const fs::path letter = folder() / "private/letter";
    // The open watch is not told when a pipe is opened; this one is, anew for each run.
    platform::Descriptor pipeOpens;
    // The pipe's ends stay open here until the next pipe replaces them.
    platform::Descriptor pipeEnds;
    const struct {
        std::function<void(const fs::path&)> putInPlace;
        std::string left;  ///< What the output folder holds afterwards.
    } cases[] = {
        {[&](const fs::path& at) { fs::create_symlink(letter, at); }, "f p.osf3\nf taken\nl staged\n"},
        {[&](const fs::path& at) {
             ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
             // Held open at both ends here, so that an open of it returns at once, where it would wait for good.
             pipeEnds = platform::Descriptor(open(at.c_str(), O_RDWR | O_CLOEXEC));
             ASSERT_TRUE(pipeEnds);
             // The watch is added after the test's own open, so that this one is not counted.
             ASSERT_GE(inotify_add_watch(pipeOpens.get(), at.c_str(), IN_OPEN), 0);
         },
         "f p.osf3\nf taken\np staged\n"},
    };
    // The container is whole, or its payload fails after the swap: what stands at the staged name stays either way.
    for (const auto& row : cases) {
        for (const bool payloadFails : {false, true}) {
            SCOPED_TRACE(testing::Message() << (&row - cases) << (payloadFails ? ", payload fails" : ", whole"));
            // The bool serves as a count: false gives an empty list, which packs the whole folder,
            // and true a list of one missing path.
            m_container.init(L"source", std::vector<std::wstring>(payloadFails, L"missing"), L"out\\p.osf3");
            pipeOpens = platform::Descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
            ASSERT_TRUE(pipeOpens);
            put(letter, secret);
            ASSERT_EQ(chmod(letter.c_str(), 0600), 0);
            ASSERT_EQ(chmod(letter.parent_path().c_str(), 0700), 0);
            // Someone who may rename in the output folder, as a member of its group may, takes the staged file aside
            // as it is opened, and puts a link to the caller's private file or a pipe in its place.
            std::atomic<bool> swapped = false;
            int code = 0;
            std::string printed;
            {
                const OpenWatch watch("out", [&](int, const fs::path& path) {
                    // Staged names begin with a dot. The exchange lets the first open through and
                    // stops later ones, so the swap happens once in a run.
                    if (!path.filename().string().starts_with('.') || swapped.exchange(true)) return;
                    // A rename does not disturb a descriptor that is already open, so the packer
                    // goes on writing to what is now out/taken.
                    fs::rename(path, "out/taken");
                    row.putInPlace(path);
                });
                // Where opens cannot be watched the swap would not happen, and the test ends
                // without a verdict.
                if (!mayWatch(watch)) return;
                printed = printedBy([&] { code = m_container.PackFinish(); });
            }
            ASSERT_TRUE(swapped);
            // The swap is noticed after the payload and gives -1; a missing source path fails with
            // -3 before any message.
            EXPECT_EQ(std::pair(code, printed),
                      payloadFails ? std::pair(-3, std::string()) : std::pair(-1, std::string("tgza done 768\n")));
            EXPECT_EQ(fs::file_size(letter), 4096U);
            EXPECT_TRUE(contentOf(letter) == secret);
            EXPECT_EQ(contentOf("out/p.osf3"), "earlier");
            // What stands at the staged name is not the call's to remove, and the file that it made is whole.
            EXPECT_EQ(outputOf("find out -mindepth 1 -printf '%y %f\\n' | sed 's/ [.].*[.]tmp$/ staged/' | sort"),
                      row.left);
            if (!payloadFails) {
                EXPECT_EQ(algorithmCheckFile(0, "out/taken"), 0);
            }
            // The buffer has room for one event with the longest name. The descriptor does not
            // block, so the read fails at once if no open was recorded.
            alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
            EXPECT_LT(read(pipeOpens.get(), event, sizeof event), 0) << "the pipe was opened";
            // The next run must find p.osf3 alone.
            for (const auto& entry : fs::directory_iterator("out")) {
                if (entry.path().filename() != "p.osf3") fs::remove(entry);
            }
        }
    }
}

}  // namespace
