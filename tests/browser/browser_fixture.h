#pragma once

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/activity_dialogs.h"
#include "browser/workout_browser.h"
#include "platform/desktop_lookup.h"
#include "platform/launcher.h"
#include "platform/timer_host.h"
#include "platform/trash.h"
#include "settings/library_state.h"
#include "support/temp_dir.h"
#include "ui/prompter.h"
#include "workout/library.h"
#include "workout/session_file.h"
#include "workout/stopwatch_session.h"
#include "workout/track_log_file.h"

// A page over a library in a temporary folder, with every outside service faked: the prompter,
// the name and choice dialogs, the trash, the launcher, the desktop, the timers and the menus.
namespace kestrun::testing {

class BrowserTest : public ::testing::Test {
protected:
    BrowserTest() : saved_paths_(library_state().paths()) {
        LibraryPaths paths;
        paths.data_path = dir_.path();
        paths.user_name = "user";
        library_state().set_paths(paths);
        std::filesystem::create_directories(user_folder());
    }
    ~BrowserTest() override {
        page_.reset();
        library_state().set_paths(saved_paths_);
        library_index() = LibraryIndex{};
    }

    std::string user_folder() const { return library_state().user_folder(); }

    // A downloaded stopwatch session filed as the download files it ("LAP" marked, v2.3U).
    // Laps are cumulative seconds; `start` is year - 2000, month, day, hour, minute, second.
    std::string stopwatch_workout(std::array<uint8_t, 6> start, const std::vector<int>& lap_ends) {
        StopwatchSession session;
        session.start = start;
        for (int seconds : lap_ends) {
            auto bcd = [](int v) { return static_cast<uint32_t>((v / 10) << 4 | (v % 10)); };
            session.laps.push_back(bcd(seconds / 3600) << 24 | bcd(seconds / 60 % 60) << 16 |
                                   bcd(seconds % 60) << 8 | bcd(37));
        }
        std::vector<std::string> written;
        EXPECT_EQ(write_stopwatch_sessions({session}, written), 0);
        return written.empty() ? std::string() : written.front();
    }

    // A GPS track log with a summary, two laps and `points` positioned points.
    std::string gps_workout(uint8_t day, const std::string& name, int points = 30) {
        Workout workout;
        workout.summary.set_start(11, 2, day, 8, 25, 50);
        workout.summary.set_lap_count(2);
        LapRecord first;
        first.set_split(0, 5, 12, 0x34);
        LapRecord second;
        second.set_split(0, 10, 10, 0x44);
        workout.add_lap(first);
        workout.add_lap(second);
        TrackLog track;
        for (int i = 0; i < points; ++i) {
            TrackPoint p;
            p.set_point_type(0);
            p.set_satellites(7);
            p.set_datetime(11, 2, day, 7, 25 + i / 60, static_cast<uint8_t>(i % 60));
            p.set_latitude(475000000 + i * 1000);
            p.set_longitude(85000000 + i * 1000);
            track.add(p);
        }
        std::string file_name;
        EXPECT_EQ(write_track_log(workout, track, name, 1.0, file_name), 0);
        return library_state().workout_folder() + "/2011/02/" + file_name;
    }

    // A session summary file with three laps.
    std::string session_file(uint8_t day, const std::string& name) {
        Workout workout;
        workout.summary.set_start(11, 3, day, 18, 0, 0);
        workout.summary.set_lap_count(3);
        for (int i = 1; i <= 3; ++i) {
            LapRecord lap;
            lap.set_split(0, static_cast<uint8_t>(4 * i), 0, 0x00);
            workout.add_lap(lap);
        }
        std::string file_name;
        EXPECT_EQ(write_lap_file(workout, name, &file_name), 0);
        return library_state().workout_folder() + "/2011/03/" + file_name;
    }

    // Any file at a path below the workout folder (folders made as needed).
    std::string put_file(const std::string& relative, const std::string& content = "x") {
        std::string path = library_state().workout_folder() + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        write_bytes(path, std::vector<uint8_t>(content.begin(), content.end()));
        return path;
    }

    // Creates the page (once), scans the library and builds the tree as the main window does.
    WorkoutBrowser& page() {
        if (!page_) {
            BrowserServices services;
            services.prompter = &prompter;
            services.dialogs = &dialogs;
            services.trash = &trash;
            services.launcher = &launcher;
            services.desktop = &desktop;
            services.timers = &timers;
            services.status_text = [this](int pane, const std::string& text) {
                status[pane] = text;
            };
            services.switches = [this] { return switches; };
            services.run_job = run_job;
            services.run_menu = [this](QMenu& menu, const QPoint&) {
                menu_entries.clear();
                for (QAction* action : menu.actions())
                    menu_entries.push_back(action->isSeparator() ? "-"
                                                                 : action->text().toStdString());
                return menu_answer;
            };
            page_ = std::make_unique<WorkoutBrowser>(std::move(services));
            page_->resize(900, 600);
        }
        scan_library();
        page_->fill_activity_box();
        page_->build_tree();
        return *page_;
    }

    QTreeWidgetItem* item(const std::string& text) const {
        QList<QTreeWidgetItem*> found = page_->tree()->findItems(
            QString::fromStdString(text), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }

    // Selects the item with this text and lets the selection timer run out.
    void select(const std::string& text) {
        QTreeWidgetItem* it = item(text);
        ASSERT_NE(it, nullptr) << text;
        page_->tree()->setCurrentItem(it);
        timers.advance(std::chrono::milliseconds(20));
    }

    // The right click on an item, the menu answered with `menu_answer`.
    void right_click(const std::string& text) {
        QTreeWidgetItem* it = item(text);
        ASSERT_NE(it, nullptr) << text;
        page_->tree()->scrollToItem(it);
        QPoint at = page_->tree()->visualItemRect(it).center();
        emit page_->tree()->customContextMenuRequested(at);
    }

    static std::vector<std::vector<std::string>> rows(const QTableWidget* list) {
        std::vector<std::vector<std::string>> out;
        for (int r = 0; r < list->rowCount(); ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < list->columnCount(); ++c) {
                const QTableWidgetItem* cell = list->item(r, c);
                row.push_back(cell ? cell->text().toStdString() : std::string());
            }
            out.push_back(row);
        }
        return out;
    }

    // The texts of the tree, depth first, indented by two blanks per level.
    std::vector<std::string> tree_texts() const {
        std::vector<std::string> out;
        std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* it, int depth) {
            out.push_back(std::string(2 * depth, ' ') + it->text(0).toStdString());
            for (int i = 0; i < it->childCount(); ++i)
                walk(it->child(i), depth + 1);
        };
        for (int i = 0; i < page_->tree()->topLevelItemCount(); ++i)
            walk(page_->tree()->topLevelItem(i), 0);
        return out;
    }

    std::vector<std::string> message_texts() const {
        std::vector<std::string> out;
        for (const MessagePrompt& m : prompter.messages())
            out.push_back(m.text);
        return out;
    }

    TempDir dir_;
    LibraryPaths saved_paths_;
    ScriptedPrompter prompter;
    ScriptedActivityDialogs dialogs;
    FakeTrash trash;
    FakeLauncher launcher;
    FakeDesktopLookup desktop;
    ManualTimerHost timers;
    BrowserSwitches switches;
    std::map<int, std::string> status;
    std::vector<std::string> menu_entries;
    int menu_answer = 0;
    JobRunner run_job;  // empty: the page's progress dialog
    std::unique_ptr<WorkoutBrowser> page_;
};

}  // namespace kestrun::testing
