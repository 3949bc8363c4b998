#include "ktpffile/packfile.h"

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

}  // namespace
