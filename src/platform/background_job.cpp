/*
 * Runs a job's work once on a thread of its own. The thread stores the returned code before it
 * raises the finished flag, and the progress record is copied in and out under a mutex, so the
 * work can report while the window reads.
 */
#include "platform/background_job.h"

#include <utility>

namespace kestrun {

BackgroundJob::BackgroundJob(JobWork work) : work_(std::move(work)) {}

// Cancel comes before wait so that work which checks the flag ends and the join returns; the
// thread must be joined before the std::thread member is destroyed.
BackgroundJob::~BackgroundJob() {
    cancel();
    wait();
}

void BackgroundJob::start() {
    // A second start is ignored, both while the thread runs and after wait() has joined it, since
    // finished_ then stays true.
    if (thread_.joinable() || finished_.load())
        return;
    thread_ = std::thread([this] {
        // Empty work yields 0.
        const int result = work_ ? work_(*this) : 0;
        result_.store(result);
        // Last: whoever sees the job finished also sees its result.
        finished_.store(true);
    });
}

void BackgroundJob::wait() {
    if (thread_.joinable())
        thread_.join();
}

JobProgress BackgroundJob::progress() const {
    std::lock_guard lock(progress_mutex_);
    return progress_;
}

void BackgroundJob::report(const JobProgress& progress) {
    std::lock_guard lock(progress_mutex_);
    progress_ = progress;
}

}  // namespace kestrun
