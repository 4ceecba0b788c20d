#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

// A long piece of work (an import, an export) on a thread of its own, so the window that started
// it keeps answering: the work reports its progress, looks at the cancel flag between its steps,
// and ends with a result the window reads once it is finished.
namespace kestrun {

// The progress so far: `done` of `total` steps; a total of 0 means "busy, extent unknown".
struct JobProgress {
    uint64_t done = 0;
    uint64_t total = 0;
    std::string text;  // what is being worked on
};

// What the work sees of its job. Called on the job's thread.
class JobControl {
public:
    virtual ~JobControl() = default;
    virtual bool cancelled() const = 0;
    virtual void report(const JobProgress& progress) = 0;
};

// The work returns its result code; the job hands it back untouched.
using JobWork = std::function<int(JobControl& control)>;

class BackgroundJob : private JobControl {
public:
    explicit BackgroundJob(JobWork work);
    // Cancels a job still running and waits for its thread.
    ~BackgroundJob() override;
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Starts the work on its thread; once only.
    void start();
    // Asks the work to stop at its next look at the flag; returns at once.
    void cancel() { cancelled_.store(true); }
    bool cancel_requested() const { return cancelled_.load(); }
    bool finished() const { return finished_.load(); }
    // Blocks until the work has returned.
    void wait();

    JobProgress progress() const;
    // The work's result; meaningful once finished().
    int result() const { return result_.load(); }

private:
    bool cancelled() const override { return cancelled_.load(); }
    void report(const JobProgress& progress) override;

    JobWork work_;
    std::thread thread_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> result_{0};
    mutable std::mutex progress_mutex_;
    JobProgress progress_;  // guarded by progress_mutex_
};

}  // namespace kestrun
