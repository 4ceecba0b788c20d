#include "ui/qt/job_progress_dialog.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {

// How often the bar follows the job; the job's thread never touches a widget.
constexpr std::chrono::milliseconds kPoll(50);

}  // namespace

JobProgressDialog::JobProgressDialog(QWidget* parent, const QString& title,
                                     std::chrono::milliseconds show_after)
    : QProgressDialog(parent) {
    setObjectName(QStringLiteral("JobProgressDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setWindowModality(Qt::WindowModal);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(static_cast<int>(show_after.count()));
    setCancelButtonText(qt_text(kStrCancel));
    setRange(0, 0);
    if (auto* bar = findChild<QProgressBar*>())
        bar->setAccessibleName(qt_text(kStrProgress));
    if (auto* button = findChild<QPushButton*>())
        button->setAccessibleName(qt_text(kStrCancel));
}

void JobProgressDialog::update_from(const BackgroundJob& job) {
    const JobProgress progress = job.progress();
    if (progress.total == 0) {
        setRange(0, 0);  // busy, extent unknown
    } else {
        // The bar counts in ints; large totals are scaled to thousandths.
        setRange(0, 1000);
        setValue(static_cast<int>(progress.done * 1000 / progress.total));
    }
    if (!job.cancel_requested() && !progress.text.empty()) {
        setLabelText(QString::fromStdString(progress.text));
        if (auto* label = findChild<QLabel*>())
            label->setAccessibleName(labelText());
    }
}

int JobProgressDialog::run(BackgroundJob& job) {
    cancel_pressed_ = false;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(kPoll);
    connect(&poll, &QTimer::timeout, this, [&] {
        update_from(job);
        if (job.finished())
            loop.quit();
    });
    // Cancel keeps the dialog up, saying "Cancelling ...", until the work has returned: the
    // user sees the cancel taken and cannot start another job meanwhile.
    disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
    const QMetaObject::Connection on_cancel = connect(this, &QProgressDialog::canceled, this, [&] {
        cancel_pressed_ = true;
        job.cancel();
        setLabelText(qt_text(kStrCancelling));
        if (QPushButton* button = findChild<QPushButton*>())
            button->setEnabled(false);
    });
    job.start();
    // The minimum duration shows the dialog only for a job that takes its time.
    setValue(0);
    poll.start();
    if (!job.finished())
        loop.exec();
    poll.stop();
    disconnect(on_cancel);
    job.wait();
    // reset() also stops the timer that would show the dialog after a quick job.
    reset();
    hide();
    return job.result();
}

}  // namespace kestrun
