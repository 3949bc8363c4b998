/*
 * Tests the byte buffer, the semaphore and the cache that hands queued bytes to a consumer on a
 * worker thread. The cache offers the consumer what is pending, removes as many bytes as it says
 * it took, and offers the rest again. Threads are kept in step by semaphores, polling or joins,
 * and the racing test compares the complete data at the end, so no result hangs on one particular
 * interleaving.
 */
#include <array>
#include <thread>
#include <vector>

#include "quarn/async/asynccache.h"
#include "support/support.h"

namespace quarn {
namespace {

using support::kPatience;
using testing::ElementsAre;

TEST(ByteBuffer, AppendsWholeAndReadsFromTheFront) {
    CByteBuffer buffer(8);
    EXPECT_EQ(buffer.append(nullptr, 1), -1);
    EXPECT_EQ(buffer.append(""), -1);
    EXPECT_EQ(buffer.append("abcde"), 5);
    // Three bytes are free, so four are refused as a whole and nothing is stored. The next three
    // then fill the buffer exactly.
    EXPECT_EQ(buffer.append("fghi", 4), -2);
    EXPECT_EQ(buffer.append("fgh"), 3);

    std::array<char, 2> two{};
    EXPECT_EQ(buffer.read(-1, two.data()), -1);
    EXPECT_EQ(buffer.read(2, two.data()), 2);
    EXPECT_THAT(two, ElementsAre('a', 'b'));
    EXPECT_EQ(buffer.skip(1), 1);

    std::string out = "old";
    // A refused length still empties the string, while the bytes stay in the buffer.
    EXPECT_EQ(buffer.read(-1, out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(buffer.read(INT_MAX, out), 5);
    EXPECT_EQ(out, "defgh");
    EXPECT_EQ(buffer.getFreeSize(), 8);

    buffer.reset(0);
    EXPECT_EQ(buffer.getFreeSize(), 262144);
}

TEST(ByteBuffer, MovesNoMoreBytesThanFit) {
    CByteBuffer from(8);
    CByteBuffer to(4);
    from.append("abcdef");
    EXPECT_EQ(from.moveTo(0, to), -1);
    EXPECT_EQ(from.moveTo(1, to), 1);
    // 100 were asked for, but after the first byte the target has room for 3 more.
    EXPECT_EQ(from.moveTo(100, to), 3);
    EXPECT_EQ(from.moveTo(100, to), 0);
    EXPECT_EQ(to.toString(), "abcd");
    EXPECT_EQ(from.toString(), "ef");
}

TEST(ByteBuffer, AMoveIsADeepCopy) {
    CByteBuffer source(8);
    source.append("abc");
    CByteBuffer target(2);
    target = std::move(source);
    target.skip(1);
    EXPECT_EQ(target.toString(), "bc");
    // The target takes over the capacity too: 8 less the 2 bytes left, although it was built with
    // 2.
    EXPECT_EQ(target.getFreeSize(), 6);
    EXPECT_TRUE(nullptr != source);
    EXPECT_EQ(source.toString(), "abc");
}

TEST(Semaphore, CountsUpToItsMaximumUntilClosed) {
    CSemaphoreEx semaphore(0);
    // A maximum of 0 acts as 1, so the second post is refused. The braces fix the order of the
    // calls from left to right.
    EXPECT_THAT((std::array{semaphore.post(), semaphore.post(), semaphore.wait()}), ElementsAre(0, -2, 0));
    const std::int64_t before = getSteadyUs();
    EXPECT_EQ(semaphore.wait(20), -2);
    EXPECT_GE(getSteadyUs() - before, 20'000);

    semaphore.reset(2);
    semaphore.post();
    semaphore.close();
    EXPECT_TRUE(semaphore.isClosed());
    // Closing wins over the pending post: wait() reports -1 and does not take it.
    EXPECT_THAT((std::array{semaphore.post(), semaphore.wait()}), ElementsAre(-1, -1));

    semaphore.reset();
    EXPECT_EQ(semaphore.wait(0), -2);
    EXPECT_THAT((std::array{semaphore.post(), semaphore.post(), semaphore.post()}), ElementsAre(0, 0, -2));
}

TEST(Semaphore, ClosingReleasesAWaiter) {
    CSemaphoreEx semaphore;
    const std::jthread waiter([&] { EXPECT_LT(semaphore.wait(), 0); });
    // Nobody posts, so this wait just runs out and gives the other thread time to block. The
    // waiter is declared after the semaphore and is therefore joined before that is destroyed.
    EXPECT_EQ(semaphore.wait(10), -2);
    semaphore.close();
}

TEST(Semaphore, DeadlinesCarryIntoTheSeconds) {
    tagCLOCK_TIME_T deadline;
    EXPECT_EQ(CSemaphoreEx::makeDeadline(1, 0, deadline), -1);
    for (const int ms : {0, 999, 1500, -999, INT_MAX}) {
        const std::int64_t before = getSteadyNs();
        ASSERT_EQ(CSemaphoreEx::makeDeadline(0, ms, deadline), 0);
        // Taking the offset back off must give a time between the two readings. If the clock
        // stands at 600'000'000 ns within a second, 999 ms make 1'599'000'000, so one second is
        // carried and 599'000'000 remain. The negative offset needs a borrow instead.
        const std::int64_t reading = deadline.nSeconds * 1'000'000'000 + deadline.nNanoseconds - ms * 1'000'000LL;
        EXPECT_TRUE(before <= reading && reading <= getSteadyNs()) << ms;
        EXPECT_TRUE(0 <= deadline.nNanoseconds && deadline.nNanoseconds < 1'000'000'000) << ms;
    }
}

TEST(AsyncCache, QueuesUpToItsCapacityWithoutAWorker) {
    CAsyncCache cache(8);
    EXPECT_EQ(cache.start(nullptr), -1);
    EXPECT_EQ(cache.push(nullptr, 1), -1);
    EXPECT_EQ(cache.push(""), -1);
    EXPECT_EQ(cache.push("abcde"), 5);
    EXPECT_EQ(cache.push("fghi"), -3);
    EXPECT_EQ(cache.push("fgh"), 3);
    EXPECT_EQ(cache.peekAll(), "abcdefgh");
    cache.clear();
    EXPECT_EQ(cache.pendingBytes(), 0);
}

TEST(AsyncCache, OffersWhatWasLeftWithTheNewBytesBehindIt) {
    std::vector<std::string> offers;
    CSemaphoreEx starved;
    CAsyncCache cache;
    cache.push("01234");
    cache.push("56789");
    const std::string printed = support::printedBy([&] {
        // Takes 3 bytes at a time and declines shorter offers. The ten bytes shrink to "9", which
        // is held back until "abc" arrives; "9abc" then leaves "c". stop() follows the push
        // directly, yet both of the last offers are still made.
        cache.start([&](char* pData, int nLength, bool&) {
            offers.emplace_back(pData, pData + nLength);
            if (nLength >= 3) return 3;
            starved.post();
            return 0;
        });
        ASSERT_EQ(starved.wait(kPatience), 0);
        cache.push("abc");
        cache.stop();
    });
    EXPECT_THAT(offers, ElementsAre("0123456789", "3456789", "6789", "9", "9abc", "c"));
    EXPECT_EQ(printed, "async cache thread exited\n");
    cache.push("d");
    EXPECT_EQ(cache.peekAll(), "cd");
}

TEST(AsyncCache, TheNextConsumerGoesOnWhereOneStopped) {
    CAsyncCache cache;
    cache.push("abcdef");
    std::string seen;
    const auto consumeOnce = [&](int nTake) {
        cache.start([&seen, nTake](char* pData, int nLength, bool& bStop) {
            seen.assign(pData, pData + nLength);
            bStop = true;
            // INT_MAX claims more than was offered and counts as all of it. The loop below waits
            // for the worker to end by itself before stop() is called.
            return nTake;
        });
        while (cache.isRunning()) std::this_thread::yield();
        cache.stop();
    };
    EXPECT_EQ(support::printedBy([&] { consumeOnce(2); }), "");
    consumeOnce(INT_MAX);
    EXPECT_EQ(seen, "cdef");
    EXPECT_EQ(cache.pendingBytes(), 0);
}

TEST(AsyncCache, LosesNothingWhileStopsAndStartsRaceAProducer) {
    const std::string sent = support::noise(7 * 600);
    std::string received;
    std::atomic<bool> complete = false;
    CAsyncCache cache(64);
    // Pieces of 7 go in and pieces of 5 come out, so the borders keep shifting. The consumer stops
    // after every 100 bytes, and the loop below starts it again while the producer keeps pushing.
    // The 4200 bytes are a multiple of 5, so nothing is left over at the end.
    const std::jthread producer([&] {
        for (std::size_t at = 0; at < sent.size(); at += 7) {
            while (cache.push(sent.substr(at, 7)) < 0) std::this_thread::yield();
        }
    });
    while (!complete) {
        cache.start([&](char* pData, int nLength, bool& bStop) {
            if (nLength < 5) return 0;
            received.append(pData, 5);
            bStop = received.size() % 100 == 0;
            complete = received.size() == sent.size();
            return 5;
        });
    }
    cache.stop();
    EXPECT_EQ(received, sent);
}

}  // namespace
}  // namespace quarn
