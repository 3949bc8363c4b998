/*
 * Sends files through the whole chain of tar, gzip and AES and checks the result with the command
 * line tools that undo it. A stream begins with init(), takes entries and ends with finish(); the
 * same object is then started again for the next one. Much of the code refuses one output call
 * after another, to show that a failure in whichever stage reaches the caller and leaves nothing
 * behind for the following stream.
 */
#include "quarn/archive/tgza.h"

#include <array>

#include "support/recorder.h"
#include "support/support.h"

namespace quarn {
namespace {

using support::outputOf;
using support::printedBy;
using support::put;
using support::Recorder;

class Tgza : public support::InTempFolder {
protected:
    Tgza() { std::filesystem::create_directory("src"); }

    int init() { return m_tgza.init(L"src", "phrase", "salt", m_output.callback()); }

    /// Has OpenSSL and gzip take the output apart, into "out.tar".
    std::string archive() {
        put("out.aes", m_output.bytes);
        // With -K and -iv openssl derives nothing itself, so both values have to go with the
        // phrase and salt that init() passes. The -f lets gzip replace an "out.tar" that is
        // already there.
        outputOf(
            "openssl enc -d -aes-256-cfb -K a95bd76ee9c2a9d130ad43524be551a262a626e6fc696e9383a59530d59d3f1a"
            " -iv 63c71a66a941c9d6aa363ef747206f05 -in out.aes -out out.tar.gz && gzip -df out.tar.gz");
        return support::contentOf("out.tar");
    }

    Recorder m_output;
    CTgza m_tgza;
};

TEST_F(Tgza, IsReadByOpenSslGzipAndTar) {
    const std::string logo = support::noise(300'001);
    put("src/logo.bin", logo);
    put("src/Q5/800x480/logo.bin", "small");
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(m_tgza.addAll(true), 0);
    EXPECT_EQ(m_tgza.addFile(L"Q5", false), 0);
    // The assignment stores the byte 1 and also yields 1, the count that a reader must return.
    EXPECT_EQ(m_tgza.addStream(L"mark", 1, [](const char* buffer, int) { return *const_cast<char*>(buffer) = 1; }), 0);
    ASSERT_EQ(m_tgza.finish(), 0);

    EXPECT_TRUE(archive().ends_with(std::string(1024, '\0')));
    EXPECT_EQ(outputOf("tar --quoting-style=literal -tf out.tar"),
              "logo.bin\nQ5\nQ5\\800x480\nQ5\\800x480\\logo.bin\nQ5\nmark\n");
    EXPECT_TRUE(outputOf("tar -xOf out.tar") == logo + "small\1");
}

TEST_F(Tgza, AnEmptyFolderGivesAnEmptyMemberWithoutPadding) {
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(m_tgza.addAll(true), 0);
    EXPECT_EQ(m_tgza.finish(), 0);
    // An empty gzip member has a header of 10 bytes, 2 bytes of deflate data and a trailer of 8.
    // CFB keeps the length, and a tar without entries has no closing blocks.
    EXPECT_EQ(m_output.bytes.size(), 20U);
    EXPECT_EQ(archive(), "");
    EXPECT_EQ(m_tgza.addAll(true), -127);
}

TEST_F(Tgza, EveryRefusedPieceReachesTheCaller) {
    put("src/logo.bin", support::noise(150'000));
    // Refuses call 0, then call 1 and so on, until a run ends before it gets to the refused call.
    // That run must succeed, and the check for more than 3 makes sure that several output calls
    // were really tried.
    for (int call = 0;; ++call) {
        m_output = {.refusedCall = call};
        bool succeeded = false;
        const std::string printed =
            printedBy([&] { succeeded = init() == 0 && m_tgza.addAll(true) == 0 && m_tgza.finish() == 0; });
        if (m_output.calls <= call) {
            EXPECT_TRUE(succeeded);
            EXPECT_GT(call, 3);
            break;
        }
        EXPECT_FALSE(succeeded) << call;
        EXPECT_THAT(printed, testing::StartsWith("CTgza::init m_funcOnOutput error -9\n"));
    }
    // Nothing of the failed streams is left in the stages.
    EXPECT_EQ(archive().size(), 512 + 150'016 + 1024U);
}

TEST_F(Tgza, AFailedStepSpendsTheStream) {
    const std::string logo = support::noise(150'000);
    for (int call = 0;; ++call) {
        m_output = {.refusedCall = call};
        // Built anew in each round, so `at` starts at 0 again. At the end of the data copy()
        // returns 0.
        const auto reader = [&, at = std::size_t()](const char* buffer, int capacity) mutable {
            const std::size_t count = logo.copy(const_cast<char*>(buffer), capacity, at);
            at += count;
            return static_cast<int>(count);
        };
        bool succeeded = false;
        printedBy([&] {
            succeeded = init() == 0 && m_tgza.addStream(L"logo.bin", 150'000, reader) == 0 && m_tgza.finish() == 0;
        });
        if (succeeded) break;
        std::array<int, 3> later{};
        // The folder is empty, so `addAll` writes nothing.
        printedBy([&] { later = {m_tgza.addAll(true), m_tgza.finish(), m_tgza.finish()}; });
        EXPECT_THAT(later, testing::Each(testing::Lt(0))) << call;
    }
}

TEST_F(Tgza, AStageThatDoesNotStartSpendsTheStream) {
    put("src/logo.bin", "logo");
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(m_tgza.addAll(true), 0);
    ASSERT_EQ(m_tgza.finish(), 0);

    // Its absolute path is too long for the tar writer, which keeps the stream before.
    const std::string deep = "src/" + std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
    std::filesystem::create_directories(deep);
    m_output = {};
    int started = 0, finished = 0;
    EXPECT_EQ(printedBy([&] {
                  started = m_tgza.init(support::withBackslashes(deep), "phrase", "salt", m_output.callback());
              }),
              "CTgza::init tar writer error -2\n");
    EXPECT_EQ(started, -5);
    // The stream before ended well, so finish() must not report that old success after an init()
    // that failed.
    printedBy([&] { finished = m_tgza.finish(); });
    EXPECT_LT(finished, 0);
    EXPECT_EQ(m_tgza.addAll(true), -127);
}

TEST_F(Tgza, DoesNothingWithoutAGoodInit) {
    EXPECT_EQ(m_tgza.init(L"missing", "", "", m_output.callback()), -1);
    EXPECT_EQ(m_tgza.init(L"src", "", "salt", m_output.callback()), -2);
    EXPECT_EQ(m_tgza.init(L"src", "phrase", "", m_output.callback()), -2);
    EXPECT_EQ(m_tgza.init(L"src", "phrase", "salt", nullptr), -2);
    EXPECT_EQ(m_tgza.addFile(L"a", true), -127);
    // The recorder's callback merely has the type of a reader here; the count of 0 calls below
    // shows that it is not used.
    EXPECT_EQ(m_tgza.addStream(L"a", 1, m_output.callback()), -127);
    EXPECT_EQ(printedBy([&] { EXPECT_EQ(m_tgza.finish(), -1); }), "CTgza::finish tar writer error -1\n");
    EXPECT_EQ(m_output.calls, 0);
}

}  // namespace
}  // namespace quarn
