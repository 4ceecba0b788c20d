#pragma once

#include <QProgressDialog>
#include <chrono>

#include "platform/background_job.h"

class QTimer;

// A BackgroundJob behind a modal progress bar with Cancel: the window's event loop keeps running
// (every window keeps painting and answering) until the job's work has returned. Any window that
// starts a long import or export runs it through here.
namespace kestrun {

class JobProgressDialog : public QProgressDialog {
public:
    // The dialog appears only when the job runs longer than `show_after`.
    explicit JobProgressDialog(
        QWidget* parent, const QString& title,
        std::chrono::milliseconds show_after = std::chrono::milliseconds(400));

    // Starts the job and returns once it finished; its result. Cancel asks the job to stop and
    // waits for the work to return (it looks at the flag between its steps).
    int run(BackgroundJob& job);
    // True when the user pressed Cancel during the last run.
    bool cancel_pressed() const { return cancel_pressed_; }

private:
    void update_from(const BackgroundJob& job);

    bool cancel_pressed_ = false;
};

}  // namespace kestrun
