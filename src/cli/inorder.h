#pragma once

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Work of a batch on several threads, handed back in the batch's order: a
// command writes and says what it would have written and said one by one.
namespace tinctora::cli {

// Makes a result for each of count items, make(i), on up to `threads`
// threads, and hands each to take(i, result) on the calling thread in the
// order of i, as soon as it and every one before it are made. take()
// returns false to end the batch: no result is begun after that.
//
// At most `ahead` results are begun beyond the one that take() is waiting
// for, so that what is held at once does not grow with the batch. With one
// thread everything is made on the calling thread, one item at a time; with
// more, the first item is made on the calling thread before the others begin.
template <class Result, class Make, class Take>
void inOrder(std::size_t count, int threads, std::size_t ahead, Make make, Take take)
{
    const std::size_t workers = std::min(count, static_cast<std::size_t>(std::max(threads, 1)));
    if (workers <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            if (!take(i, make(i)))
                return;
        }
        return;
    }
    ahead = std::max(ahead, workers);

    std::mutex mutex;
    std::condition_variable changed;
    std::map<std::size_t, Result> made;
    // The first item is made here, before any thread starts, so that what is
    // set up once on the way (fonts, tables, the C++ runtime's own state) is
    // set up by one thread: set up by several at once, it made MinGW's
    // runtime hang now and then at the process's end, in its unloading.
    made.emplace(0, make(0));
    std::size_t next = 1;   // the next item to begin
    std::size_t taken = 0;  // the items handed to take()
    bool stop = false;
    const auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next >= count || next < taken + ahead; });
            if (stop || next >= count)
                return;
            const std::size_t i = next++;
            lock.unlock();
            Result result = make(i);
            lock.lock();
            made.emplace(i, std::move(result));
            changed.notify_all();
        }
    };
    std::vector<std::unique_ptr<QThread>> pool;
    for (std::size_t t = 0; t < workers; ++t) {
        pool.emplace_back(QThread::create(work));
        pool.back()->start();
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return made.count(i) != 0; });
        auto it = made.find(i);
        Result result = std::move(it->second);
        made.erase(it);
        taken = i + 1;
        changed.notify_all();
        lock.unlock();
        if (!take(i, std::move(result))) {
            lock.lock();
            stop = true;
            changed.notify_all();
            break;
        }
    }
    for (const auto& thread : pool)
        thread->wait();
}

}  // namespace tinctora::cli
