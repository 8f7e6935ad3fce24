// The work of a batch on several threads, handed back in the batch's order.
#include "cli/inorder.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>
#include <vector>

namespace tinctora::cli {
namespace {

// Work whose cost differs from item to item, so that later items are often
// done before earlier ones.
std::size_t busyWork(std::size_t i)
{
    std::size_t sum = i;
    for (std::size_t n = 0; n < ((i * 7919) % 13) * 20000; ++n)
        sum = sum * 31 + n;
    return sum;
}

struct Batch {
    std::vector<std::size_t> taken;  // the items in the order take() was given them
    std::vector<std::size_t> results;
    std::set<QThread*> makers;       // the threads make() ran on
    std::vector<std::size_t> begun;  // the items in the order make() was given them
    std::vector<QThread*> makerOf;   // of each item, the thread that made it
    std::size_t mostAhead = 0;       // the most items begun and not yet taken
};

Batch run(std::size_t count, int threads, std::size_t ahead, std::size_t stopAfter = SIZE_MAX)
{
    Batch batch;
    batch.makerOf.resize(count);
    std::mutex mutex;
    std::atomic<std::size_t> begun{0};
    std::atomic<std::size_t> taken{0};
    inOrder<std::size_t>(
        count, threads, ahead,
        [&](std::size_t i) {
            const std::size_t now = ++begun;
            {
                const std::lock_guard lock(mutex);
                batch.makers.insert(QThread::currentThread());
                batch.begun.push_back(i);
                batch.makerOf[i] = QThread::currentThread();
                batch.mostAhead = std::max(batch.mostAhead, now - taken.load());
            }
            return busyWork(i);
        },
        [&](std::size_t i, std::size_t result) {
            ++taken;
            batch.taken.push_back(i);
            batch.results.push_back(result);
            return batch.taken.size() < stopAfter;
        });
    return batch;
}

std::vector<std::size_t> upTo(std::size_t count)
{
    std::vector<std::size_t> items(count);
    for (std::size_t i = 0; i < count; ++i)
        items[i] = i;
    return items;
}

TEST(InOrder, HandsEveryResultBackInTheBatchsOrder)
{
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < 200; ++i)
        expected.push_back(busyWork(i));
    for (const int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(threads);
        const Batch batch = run(200, threads, 2 * static_cast<std::size_t>(threads));
        EXPECT_EQ(batch.taken, upTo(200));
        EXPECT_EQ(batch.results, expected);
    }
}

TEST(InOrder, OneThreadIsTheCallingThread)
{
    const Batch batch = run(20, 1, 2);
    EXPECT_EQ(batch.makers, std::set<QThread*>{QThread::currentThread()});
}

TEST(InOrder, SeveralThreadsAreOthersAfterTheFirstItem)
{
    const Batch batch = run(50, 4, 8);
    // The first item alone, on the calling thread, before any other begins.
    ASSERT_FALSE(batch.begun.empty());
    EXPECT_EQ(batch.begun.front(), 0u);
    EXPECT_EQ(batch.makerOf[0], QThread::currentThread());
    std::set<QThread*> others;
    for (std::size_t i = 1; i < batch.makerOf.size(); ++i)
        others.insert(batch.makerOf[i]);
    EXPECT_FALSE(others.count(QThread::currentThread()));
    EXPECT_GE(others.size(), 1u);
    EXPECT_LE(others.size(), 4u);
}

TEST(InOrder, BeginsNoMoreThanAheadBeyondWhatWasTaken)
{
    const Batch batch = run(300, 6, 9);
    EXPECT_EQ(batch.taken, upTo(300));
    // The one taken next counts among them.
    EXPECT_LE(batch.mostAhead, 9u + 1u);
}

TEST(InOrder, StopsWhenTakeSaysSo)
{
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        const Batch batch = run(500, threads, 8, 10);
        EXPECT_EQ(batch.taken, upTo(10));
    }
}

TEST(InOrder, AnEmptyBatchTakesNothing)
{
    EXPECT_TRUE(run(0, 4, 8).taken.empty());
    EXPECT_EQ(run(1, 4, 8).taken, upTo(1));
}

}  // namespace
}  // namespace tinctora::cli
