// The workout browser page: building the tree and day marks of a 10,000-workout library beside a
// plain QTreeWidget and QCalendarWidget doing the same work (the same item texts, the same bold
// days of the six weeks shown), and selecting a workout of 100,000 points beside the core load
// alone (read, prepare, lap rows). The longest time the event loop went without turning while the
// page worked is reported as max_stall_ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "browser/activity_dialogs.h"
#include "browser/workout_browser.h"
#include "platform/launcher.h"
#include "platform/timer_host.h"
#include "platform/trash.h"
#include "settings/library_state.h"
#include "ui/prompter.h"
#include "ui/qt/qt_timer_host.h"
#include "workout/calendar_marks.h"
#include "workout/library.h"
#include "workout/loaded_workout.h"
#include "workout/statistics.h"
#include "workout/track_log_file.h"

namespace {

using namespace kestrun;

// 10,000 workout names over the months of 2001..2020, newest first as a scan sorts them.
LibraryIndex large_index() {
    // Builds the tree the page receives without reading any disk: years 2020 down to 2001, each
    // with months 12 down to 1, each month holding its share of the 10,000 files.
    LibraryIndex index;
    const int files = 10000;
    const int months = 20 * 12;
    for (int y = 2020; y >= 2001; --y) {
        LibraryNode year;
        year.name = std::to_string(y);
        year.is_folder = true;
        for (int m = 12; m >= 1; --m) {
            LibraryNode month;
            char text[8];
            std::snprintf(text, sizeof text, "%02d", m);
            month.name = text;
            month.is_folder = true;
            const int k = (y - 2001) * 12 + (m - 1);
            // Spreads the 10,000 files over 240 months: 10000 / 240 = 41 and 10000 % 240 = 160, so
            // the first 160 months (k 0..159, January 2001 to April 2014) get 42 files and the
            // other 80 get 41, giving 160*42 + 80*41 = 10000.
            const int here = files / months + (k < files % months ? 1 : 0);
            // Counting i down keeps each month's files newest first.
            for (int i = here - 1; i >= 0; --i) {
                char name[32];
                // The day is 1 + i % 28 and the hour is i / 28, so with at most 42 files i =
                // 28*hour + day - 1 gives every file in a month its own name; the 18-character
                // name fits the 32-byte buffer.
                std::snprintf(name, sizeof name, "%04d%02d%02d%02d%02d%02d.tkl", y, m, 1 + i % 28,
                              i / 28 % 24, i % 60, i % 60);
                LibraryNode file;
                file.name = name;
                file.file_type = kFileTypeTkl;
                month.children.push_back(file);
            }
            year.children.push_back(std::move(month));
        }
        index.years.push_back(std::move(year));
    }
    return index;
}

// Owns the fakes whose addresses make() hands to the page, so a Services must outlive any page
// built from it.
struct Services {
    ScriptedPrompter prompter;
    ScriptedActivityDialogs dialogs;
    FakeTrash trash;
    FakeLauncher launcher;
    ManualTimerHost manual_timers;
    std::unique_ptr<QtTimerHost> qt_timers = std::make_unique<QtTimerHost>();

    BrowserServices make(bool real_timers) {
        BrowserServices s;
        s.prompter = &prompter;
        s.dialogs = &dialogs;
        s.trash = &trash;
        s.launcher = &launcher;
        // With real timers the page gets Qt's timer host; otherwise it gets the manual host, whose
        // time only moves when a benchmark advances it.
        s.timers = real_timers ? static_cast<TimerHost*>(qt_timers.get()) : &manual_timers;
        s.switches = [] { return BrowserSwitches{}; };
        // Background loading goes with real timers only, so the manual-timer benchmarks load on
        // the calling thread.
        s.load_in_background = real_timers;
        return s;
    }
};

// The event loop's longest pause while `work` runs: a 1 ms timer notes the gaps between its
// ticks.
template <typename Work>
double longest_stall_ms(Work&& work) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticker.start();
    // Lets the ticker start before the first gap is taken.
    QApplication::processEvents();
    // Resets the mark so the time spent starting does not count as a stall.
    last = clock.nsecsElapsed();
    // While work runs, ticks only fire if work itself turns the event loop, so a blocking step
    // shows up as one long gap.
    work();
    QApplication::processEvents();
    // Takes the last gap, from the final tick to now, so work that never let the loop turn is
    // still measured in full.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return static_cast<double>(longest) / 1e6;
}

void BM_PageBuildTree(benchmark::State& state) {
    library_index() = large_index();
    Services services;
    WorkoutBrowser page(services.make(false));
    // Shows February 2011, the same month the plain benchmark shows, so the calendar marking
    // covers comparable months.
    page.calendar()->setCurrentPage(2011, 2);
    for (auto _ : state) {
        page.build_tree();
        benchmark::DoNotOptimize(page.tree()->topLevelItemCount());
    }
    // One extra build outside the timed loop, watched by the ticker.
    state.counters["max_stall_ms"] = longest_stall_ms([&] { page.build_tree(); });
    library_index() = LibraryIndex{};
}
BENCHMARK(BM_PageBuildTree)->Unit(benchmark::kMillisecond);

// The same work with plain widgets: every item's text made from its node inside the timing, and
// bold the days that hold a workout in the months the calendar's six weeks show in full or start
// (a partly shown month before them gets no marks), found by walking those months' folders. The
// marks are checked against the page's rule.
void BM_PlainTreeAndCalendar(benchmark::State& state) {
    LibraryIndex index = large_index();
    QTreeWidget tree;
    QCalendarWidget calendar;
    calendar.setCurrentPage(2011, 2);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (auto _ : state) {
        tree.clear();
        // A null date clears every date format, so each round marks the days from nothing.
        calendar.setDateTextFormat(QDate(), QTextCharFormat());
        const CalendarGrid grid = calendar_grid(calendar.yearShown(), calendar.monthShown(),
                                                static_cast<int>(calendar.firstDayOfWeek()));
        // grid.offset moves the first marked month past a partly shown leading month, which gets
        // no marks.
        const QDate first_marked =
            QDate(grid.first_shown.year, grid.first_shown.month, 1).addMonths(grid.offset);
        const QDate last_marked(grid.last_shown.year, grid.last_shown.month, 1);
        QList<QTreeWidgetItem*> top;
        for (const LibraryNode& year : index.years) {
            const QString year_name = QString::fromStdString(year.name);
            auto* year_item = new QTreeWidgetItem(QStringList(year_name));
            for (const LibraryNode& month : year.children) {
                const QString month_name = QString::fromStdString(month.name);
                auto* month_item = new QTreeWidgetItem(year_item, QStringList(month_name));
                for (const LibraryNode& file : month.children) {
                    new QTreeWidgetItem(
                        month_item,
                        QStringList(QString::fromStdString(workout_display_text(file.name))));
                }
                // The month's date comes from the folder names, for example "2011" and "02" give 1
                // February 2011.
                const QDate month_start(year_name.toInt(), month_name.toInt(), 1);
                if (month_start < first_marked || month_start > last_marked)
                    continue;
                for (const LibraryNode& file : month.children) {
                    // The first eight characters of a file name, such as "20110207", are read as
                    // the workout's day.
                    calendar.setDateTextFormat(
                        QDate::fromString(QString::fromLatin1(file.name.data(), 8),
                                          QStringLiteral("yyyyMMdd")),
                        bold);
                }
            }
            top << year_item;
        }
        // The top-level items are added in a single call, after all the rows have been built.
        tree.addTopLevelItems(top);
        benchmark::DoNotOptimize(tree.topLevelItemCount());
    }
    const auto marked = calendar.dateTextFormat();
    const std::vector<CalendarDay> expected =
        calendar_marked_days(index, 2011, 2, static_cast<int>(calendar.firstDayOfWeek()));
    // Requiring a non-empty list keeps two empty sets from counting as a match.
    bool same = marked.size() == static_cast<qsizetype>(expected.size()) && !expected.empty();
    for (const CalendarDay& day : expected)
        same = same && marked.contains(QDate(day.year, day.month, day.day));
    if (!same)
        state.SkipWithError("the plain calendar's marks are not the page's");
}
BENCHMARK(BM_PlainTreeAndCalendar)->Unit(benchmark::kMillisecond);

// A track log of 100,000 positioned points and 100 laps in a library of its own.
struct LargeWorkout {
    std::string folder;
    std::string path;
    LargeWorkout() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestrun-bench-browser-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the pattern in place and returns the created folder.
        folder = ::mkdtemp(pattern.data());
        LibraryPaths paths;
        paths.data_path = folder;
        // Points the shared library state at the new folder, so writing and scanning happen there.
        library_state().set_paths(paths);
        std::filesystem::create_directories(library_state().workout_folder());
        Workout workout;
        workout.summary.set_start(11, 2, 7, 8, 0, 0);
        workout.summary.set_lap_count(100);
        for (int i = 1; i <= 100; ++i) {
            LapRecord lap;
            // The splits step 1,000 s per lap; lap 100 gives 100000 s, which is hour 27, minute
            // 46, second 40.
            int seconds = i * 1000;
            lap.set_split(static_cast<uint8_t>(seconds / 3600),
                          static_cast<uint8_t>(seconds / 60 % 60),
                          static_cast<uint8_t>(seconds % 60), 0x12);
            workout.add_lap(lap);
        }
        TrackLog track;
        track.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            TrackPoint p;
            p.set_point_type(0);
            p.set_satellites(8);
            // Points are one second apart from 07:00; the last has t = 25200 + 99999 = 125199,
            // which is day 8 at 10:46:39, so the track runs past midnight.
            int t = 7 * 3600 + i;
            p.set_datetime(11, 2, static_cast<uint8_t>(7 + t / 86400),
                           static_cast<uint8_t>(t / 3600 % 24), static_cast<uint8_t>(t / 60 % 60),
                           static_cast<uint8_t>(t % 60));
            p.set_latitude(475000000 + i * 10);
            p.set_longitude(85000000 + i * 10);
            track.add(p);
        }
        std::string name;
        write_track_log(workout, track, "Long ride", 1.0, name);
        // write_track_log filled name; the path assumes the file lands in the 2011/02 folder.
        path = library_state().workout_folder() + "/2011/02/" + name;
        TrackLog small;
        // A second, one-point workout on day 1 gives the selection benchmark another item to
        // switch from between timed runs.
        small.add(track.at(0));
        Workout other = workout;
        other.summary.set_start(11, 2, 1, 8, 0, 0);
        write_track_log(other, small, "Short", 1.0, name);
        // Indexes both files so a built tree lists them.
        scan_library();
    }
    ~LargeWorkout() { std::filesystem::remove_all(folder); }
};

// Created on first call and shared by both workout benchmarks; the folder is removed at program
// exit.
LargeWorkout& large_workout() {
    static LargeWorkout instance;
    return instance;
}

void BM_CoreLoadLargeWorkout(benchmark::State& state) {
    const std::string& path = large_workout().path;
    // A single LoadedWorkout is reused, so each round loads into it again.
    LoadedWorkout loaded;
    for (auto _ : state) {
        load_workout_file(path, TrackFilterSettings{}, loaded);
        benchmark::DoNotOptimize(lap_summary(&loaded.workout));
        benchmark::DoNotOptimize(lap_rows(loaded.workout));
    }
}
BENCHMARK(BM_CoreLoadLargeWorkout)->Unit(benchmark::kMillisecond);

void BM_PageSelectLargeWorkout(benchmark::State& state) {
    // Writes and scans the workout before the tree is built from the library.
    large_workout();
    Services services;
    WorkoutBrowser page(services.make(false));
    page.resize(900, 600);
    page.build_tree();
    auto pick = [&](const char* text) {
        QList<QTreeWidgetItem*> found =
            page.tree()->findItems(QLatin1String(text), Qt::MatchExactly | Qt::MatchRecursive);
        page.tree()->setCurrentItem(found.front());
        // Advancing the manual host by 20 ms, instead of waiting, lets timers the selection
        // started come due.
        services.manual_timers.advance(std::chrono::milliseconds(20));
    };
    for (auto _ : state) {
        // Selecting the small workout is left out of the timing, so each timed pick is a real
        // change to the large one.
        state.PauseTiming();
        pick("2011/02/01_08:00:00");
        state.ResumeTiming();
        pick("2011/02/07_08:00:00");
    }
    // Checks only the final state: the large workout's 100 laps must fill the lap list.
    if (page.lap_list()->rowCount() != 100)
        state.SkipWithError("the lap list was not filled");

    Services real;
    // A second page, shown, with Qt timers and background loading, for the stall measure.
    WorkoutBrowser shown(real.make(true));
    shown.build_tree();
    shown.show();
    state.counters["max_stall_ms"] = longest_stall_ms([&] {
        QList<QTreeWidgetItem*> found = shown.tree()->findItems(
            QStringLiteral("2011/02/07_08:00:00"), Qt::MatchExactly | Qt::MatchRecursive);
        shown.tree()->setCurrentItem(found.front());
        QElapsedTimer wait;
        wait.start();
        // Polls for up to 5 s, turning the loop for at most 5 ms at a time, so the ticker's gaps
        // reflect only the page's own blocking.
        while (shown.lap_list()->rowCount() != 100 && wait.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    });
}
BENCHMARK(BM_PageSelectLargeWorkout)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The application object must exist before any widget is made and outlives all the benchmarks.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
