// The progress dialog that runs imports and exports: the event loop keeps running while the job
// works, the bar follows the job, and Cancel reaches the work.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "ui/qt/job_progress_dialog.h"

namespace kestrun::testing {
namespace {

using namespace std::chrono_literals;

TEST(JobProgressDialog, TheWindowKeepsAnsweringAndCancelStopsTheWork) {
    std::atomic<bool> saw_cancel{false};
    BackgroundJob job([&](JobControl& control) {
        control.report({1, 4, "Importing big.gpx ..."});
        while (!control.cancelled())
            std::this_thread::sleep_for(1ms);
        saw_cancel = true;
        return -7;
    });
    JobProgressDialog dialog(nullptr, QStringLiteral("Import"), 0ms);
    int ticks = 0;
    QTimer window_work;  // stands for the window painting while the job runs
    QObject::connect(&window_work, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 5) {
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.labelText(), QStringLiteral("Importing big.gpx ..."));
            EXPECT_EQ(dialog.value(), 250);
            QPushButton* cancel = dialog.findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->accessibleName(), QStringLiteral("Cancel"));
            cancel->click();
        }
    });
    window_work.start(20);
    EXPECT_EQ(dialog.run(job), -7);
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(saw_cancel.load());
    EXPECT_TRUE(dialog.cancel_pressed());
    EXPECT_FALSE(dialog.isVisible());
}

TEST(JobProgressDialog, AQuickJobNeverShowsTheDialog) {
    BackgroundJob job([](JobControl&) { return 3; });
    JobProgressDialog dialog(nullptr, QStringLiteral("Export"));
    bool shown = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { shown = shown || dialog.isVisible(); });
    probe.start(1);
    EXPECT_EQ(dialog.run(job), 3);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(dialog.cancel_pressed());
}

}  // namespace
}  // namespace kestrun::testing
