/*
 * Checks that BackgroundJob runs its function on another thread once start() is called, shows
 * progress passed to JobControl::report, and returns the function's value through result(). It
 * also checks that cancel() and the destructor are seen by the work through
 * JobControl::cancelled(). Tests poll with wait_for rather than relying on timing.
 */
#include "platform/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kestrun {
namespace {

using namespace std::chrono_literals;

// Polls every millisecond for about 20 seconds at most, then checks once more, so a slow machine
// does not fail a test early.
bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 20000 && !done(); ++i)
        std::this_thread::sleep_for(1ms);
    return done();
}

TEST(BackgroundJob, RunsOnItsOwnThreadReportsProgressAndHandsBackItsResult) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> go{false};
    std::thread::id worker;
    BackgroundJob job([&](JobControl& control) {
        worker = std::this_thread::get_id();
        control.report({1, 3, "first"});
        // Holding the work here lets the test see progress while the job is still unfinished.
        while (!go.load())
            std::this_thread::sleep_for(1ms);
        return 42;
    });
    EXPECT_FALSE(job.finished());
    job.start();
    ASSERT_TRUE(wait_for([&] { return job.progress().done == 1; }));
    EXPECT_EQ(job.progress().total, 3u);
    EXPECT_EQ(job.progress().text, "first");
    EXPECT_FALSE(job.finished());
    go = true;
    ASSERT_TRUE(wait_for([&] { return job.finished(); }));
    job.wait();
    EXPECT_EQ(job.result(), 42);
    EXPECT_NE(worker, caller);
}

TEST(BackgroundJob, CancelIsSeenByTheWorkAndTheDestructorCancelsAndWaits) {
    std::atomic<int> steps{0};
    auto work = [&](JobControl& control) {
        while (!control.cancelled())
            ++steps, std::this_thread::sleep_for(1ms);
        return -1;
    };
    {
        BackgroundJob job(work);
        job.start();
        ASSERT_TRUE(wait_for([&] { return steps.load() > 0; }));
        // cancel() only asks; the work's loop sees it, leaves and returns -1.
        job.cancel();
        EXPECT_TRUE(job.cancel_requested());
        ASSERT_TRUE(wait_for([&] { return job.finished(); }));
        EXPECT_EQ(job.result(), -1);
    }
    std::atomic<bool> ended{false};
    {
        BackgroundJob job([&](JobControl& control) {
            while (!control.cancelled())
                std::this_thread::sleep_for(1ms);
            ended = true;
            return 0;
        });
        job.start();
    }  // the destructor cancels a running job and joins it
    // Set only after the loop ends, so it shows the destructor waited for the work to return.
    EXPECT_TRUE(ended.load());
}

}  // namespace
}  // namespace kestrun
