// Saves pictures of the real windows on the demo library for the README: the main window with a
// GPS workout's map, its chart, the lap chart of an interval session, the training summary and
// the download window while a download runs. Run by scripts/screenshots under Xvfb with the demo's
// environment and a simulated clip that answers slowly, so the download is caught half way.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/core/main_commands.h"
#include "app/device_windows.h"
#include "app/main_window.h"
#include "browser/training_summary_window.h"
#include "browser/workout_browser.h"
#include "chart/chart_options.h"
#include "chart/ui/chart_view.h"
#include "settings/language.h"
#include "stopwatch/ui/transfer_dialog.h"
#include "ui/string_ids.h"

namespace kestrun {
namespace {

struct Args {
    QString out_dir;
    std::string gps;        // file name of the GPS workout
    std::string intervals;  // file name of the interval session
    std::string language;   // a language's English name ("German"); empty: English
    QString suffix;         // appended to every picture's name ("-de")
    bool download = true;
};

// Runs the event loop until `done` holds or `ms` have passed; false on the time-out.
bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void settle(int ms) {
    wait_until([] { return false; }, ms);
}

bool save(const QPixmap& picture, const Args& args, const char* name) {
    const QString path = args.out_dir + QLatin1Char('/') + QLatin1String(name) + args.suffix +
                         QStringLiteral(".png");
    if (!picture.save(path)) {
        std::fprintf(stderr, "kestrun-shots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool select(WorkoutBrowser& browser, const std::string& name) {
    browser.select_file_by_name(name);
    const bool loaded = wait_until(
        [&] {
            return browser.loaded_workout() &&
                   std::filesystem::path(browser.loaded_path()).filename() == name;
        },
        10000);
    if (!loaded)
        std::fprintf(stderr, "kestrun-shots: %s did not load\n", name.c_str());
    return loaded;
}

// Chooses the entry of a box by its text.
void pick(QComboBox* box, int text_id) {
    if (box)
        box->setCurrentIndex(box->findText(QString::fromStdString(GetText(text_id))));
}

// The download window as the user sees it: over the middle of the main window.
QPixmap over_window(QWidget& window, QWidget& dialog) {
    QPixmap picture = window.grab();
    const QPixmap top = dialog.grab();
    const QPoint at((picture.width() - top.width()) / 2, (picture.height() - top.height()) / 3);
    QPainter painter(&picture);
    painter.drawPixmap(at, top);
    painter.setPen(QColor(90, 90, 90));
    painter.drawRect(QRect(at, top.size()).adjusted(-1, -1, 0, 0));
    return picture;
}

bool use_language(const std::string& english_name) {
    for (const LanguageRecord& language : ListLanguages())
        if (language.english_name == english_name)
            return SelectLanguage(language) == 0;
    std::fprintf(stderr, "kestrun-shots: no language %s\n", english_name.c_str());
    return false;
}

int take(const Args& args) {
    MainWindowOptions options;
    options.quit_on_exit = false;
    MainWindow window(options);
    if (!window.initialise())
        return 1;
    if (!args.language.empty() && !use_language(args.language))
        return 1;
    window.post_initialise();
    window.resize(1000, 660);
    window.show();
    WorkoutBrowser* browser = window.browser();
    if (!browser || !wait_until([&] { return browser->tree()->topLevelItemCount() > 0; }, 10000))
        return 1;

    // The GPS run: its map (drawn off the window thread), then its chart.
    if (!select(*browser, args.gps))
        return 1;
    browser->lap_tabs()->setCurrentWidget(browser->map_page());
    settle(1500);
    if (!save(window.grab(), args, "main-map"))
        return 1;
    if (!args.language.empty())
        return 0;
    // Speed, heart rate and height together, smoothed as a runner would look at them.
    ChartOptions chart = browser->chart()->options();
    chart.smoothing = true;
    chart.set_shown(ChartSeries::HeartRate, true);
    chart.set_shown(ChartSeries::Altitude, true);
    browser->chart()->set_options(chart);
    browser->lap_tabs()->setCurrentWidget(browser->chart());
    settle(800);
    if (!save(window.grab(), args, "gps-chart"))
        return 1;

    // The interval session's lap chart.
    if (!select(*browser, args.intervals))
        return 1;
    settle(800);
    if (!save(window.grab(), args, "interval-laps"))
        return 1;

    window.run_command(kCmdTrainingSummary);
    auto* summary = window.findChild<TrainingSummaryWindow*>();
    if (!summary)
        return 1;
    summary->resize(820, 560);
    // Weeks of distance: the month's rhythm at a glance.
    pick(summary->findChild<QComboBox*>(QStringLiteral("period")), kStrOverviewWeek);
    pick(summary->findChild<QComboBox*>(QStringLiteral("chartOf")), kStrOverviewDistance);
    settle(1500);
    if (!save(summary->grab(), args, "training-summary"))
        return 1;
    summary->close();

    if (!args.download)
        return 0;
    // The download: caught about half way.
    browser->lap_tabs()->setCurrentIndex(0);
    int status = 1;
    QTimer::singleShot(0, &window, [&] { window.run_command(kCmdReceiveWatchData); });
    TransferDialog& transfer = window.devices()->transfer_dialog();
    QProgressBar* bar = transfer.progress_bar();
    const bool caught = wait_until(
        [&] {
            const int span = bar->maximum() - bar->minimum();
            return transfer.isVisible() && span > 0 && bar->value() - bar->minimum() > span / 3 &&
                   bar->value() < bar->maximum();
        },
        60000);
    if (caught) {
        status = save(over_window(window, transfer), args, "download") ? 0 : 1;
    } else {
        std::fprintf(stderr, "kestrun-shots: the download was not caught half way\n");
    }
    // The download goes on in the simulated clip; the pictures are all there.
    std::fflush(stdout);
    std::_Exit(status);
}

int usage() {
    std::fprintf(stderr,
                 "usage: kestrun-shots OUTDIR GPS-FILE INTERVAL-FILE [--language NAME --suffix S]"
                 " [--no-download]\n");
    return 2;
}

}  // namespace
}  // namespace kestrun

int main(int argc, char** argv) {
    kestrun::Args args;
    if (argc < 4)
        return kestrun::usage();
    args.out_dir = QString::fromLocal8Bit(argv[1]);
    args.gps = argv[2];
    args.intervals = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--language" && i + 1 < argc)
            args.language = argv[++i];
        else if (arg == "--suffix" && i + 1 < argc)
            args.suffix = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--no-download")
            args.download = false;
        else
            return kestrun::usage();
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrun"));
    QDir().mkpath(args.out_dir);
    return kestrun::take(args);
}
