#include "ktpffile/packfile.h"

#include <cstdio>
#include <utility>

#include "support/failingclose.h"
#include "support/packages.h"

namespace {

using namespace support;

class PackFile : public InTempFolder {
protected:
    PackFile() {
        put("source/a", "first");
        put("source/sub/b", noise(20000));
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
    io.write = [](void* cookie, const char* data, std::size_t size) {
        Listener& self = *static_cast<Listener*>(cookie);
        if (self.printed.empty()) self.interfere();
        self.printed.append(data, size);
        return static_cast<ssize_t>(size);
    };
    std::FILE* const console = std::exchange(stdout, fopencookie(&listener, "w", io));
    std::setbuf(stdout, nullptr);
    action();
    std::fclose(std::exchange(stdout, console));
    return listener.printed;
}

TEST_F(PackFile, WritesAFolderWithItsTextsAndUserKey) {
    const std::string description(62, 'd'), info(255, 'i');
    m_container.setsFileDescribe(description);
    m_container.setCusTomInfo(info);
    m_container.setUsrKey("100%s");
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(m_container.PackFinish(), 0); }), "tgza done 768\n");
    EXPECT_EQ(listingOf("out/p.osf3", "100%s"),
              description + "\n" + info + "\na: first\nsub: folder\nsub\\b: 20000 bytes\n");
}

TEST_F(PackFile, AListPacksOnlyItsPathsAndTheFormWithoutOneDropsIt) {
    put("source/c", "left out");
    m_container.init(L"source", {L"sub", L"a"}, L"listed.osf3");
    EXPECT_EQ(m_container.PackFinish(), 0);
    EXPECT_EQ(listingOf("listed.osf3"), "\n\nsub: folder\nsub\\b: 20000 bytes\na: first\n");

    m_container.setPayloadInfo(L"source\\sub", L"listed.osf3");
    EXPECT_EQ(m_container.PackFinish(), 0);
    EXPECT_EQ(listingOf("listed.osf3"), "\n\nb: 20000 bytes\n");
}

TEST_F(PackFile, AFailureIsToldAndLeavesTheEarlierFile) {
    put("out/p.osf3", "earlier");
    const std::string noFill = "err_algorithmProduceRandom_77\r\n";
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
    };
    for (const auto& row : cases) {
        CPackFile container;
        container.init(L"source", {}, L"out/p.osf3");
        row.spoil(container);
        EXPECT_EQ(printedBy([&] { EXPECT_EQ(container.PackFinish(), row.code); }), row.message);
    }
    EXPECT_EQ(outputOf("ls -A . out; cat out/*"), ".:\nout\nsource\n\nout:\np.osf3\nearlier");
}

TEST_F(PackFile, RefusesEmptyPaths) {
    CPackFile container;
    EXPECT_EQ(printedBy([&] {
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
    std::optional<FileSizeLimit> limit;
    std::optional<FailingClose> failingClose;
    // With a hole, which takes neither room nor time.
    const auto growTo = [](std::uintmax_t size) {
        for (const auto& file : std::filesystem::directory_iterator("out")) {
            if (file.path().filename() != "p.osf3") std::filesystem::resize_file(file, size);
        }
    };
    const std::string noFileCheck = "err_writeFileCheck_ktpffile/packfile_268\r\n";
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

}  // namespace
