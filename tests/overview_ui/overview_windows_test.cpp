// The Training summary window, the zone bars and the search field, offscreen.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>

#include "browser/totals_chart.h"
#include "browser/training_summary_window.h"
#include "browser/workout_search_field.h"
#include "browser/zone_bars.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "workout/overview_fixture.h"

namespace kestrun {
namespace {

using namespace testing;

// Gathers the text of column c from every row, with an empty string for a cell that has no item,
// so a whole column can be checked with one vector comparison.
std::vector<QString> column(QTableWidget* table, int c) {
    std::vector<QString> out;
    for (int r = 0; r < table->rowCount(); ++r)
        out.push_back(table->item(r, c) ? table->item(r, c)->text() : QString());
    return out;
}

// Each test gets a fresh library folder holding three workouts: one in February 2011, one in March
// 2011 with track points, and one in December 2010 stored as a lap file, so sorting across years
// and file kinds is exercised.
struct OverviewWindows : ::testing::Test {
    LibraryFixture library;
    // Declared after library, so the library already exists when its workout folder is read.
    std::string folder = library.workout_folder();
    // Empty stands for an unset variable, so TearDown unsets it rather than setting it back.
    std::string saved_program_dir;

    // Puts the variable back so later tests do not read this fixture's settings folder.
    void TearDown() override {
        if (saved_program_dir.empty())
            ::unsetenv("KESTRUN_PROGRAM_DIR");
        else
            ::setenv("KESTRUN_PROGRAM_DIR", saved_program_dir.c_str(), 1);
    }

    void SetUp() override {
        // The user's settings ("MaxHeartRate") come from a settings file of this test only.
        const char* old = std::getenv("KESTRUN_PROGRAM_DIR");
        saved_program_dir = old ? old : "";
        ::setenv("KESTRUN_PROGRAM_DIR", library.dir().path().c_str(), 1);
        // English texts and a default-constructed UnitSystem make the expected strings, such as
        // "Distance (km)", hold.
        UseBuiltInEnglish();
        set_current_unit_system(UnitSystem{});
        // The tests below show this workout as 01:00:00 and 10.00 km, so the distance argument
        // 100000 appears in the table as 10.00 km.
        put_workout(folder, "2011/02/20110207080000.tkl",
                    track_log_v23(u"Läufchen", overview_summary(2011, 2, 7, 8, 3600, 100000)));
        // Twelve points 30 s apart give eleven steps over the 330 s of the summary; the records
        // test expects 400 m in 02:00 and 1 km in 05:00 from them, which fits 100 m per step.
        std::vector<TrackPoint> points;
        for (int i = 0; i < 12; ++i)
            points.push_back(overview_point(i * 30, i ? 1000 : 0));
        put_workout(folder, "2011/03/20110301080000.tkl",
                    track_log_v23(u"Bahn", overview_summary(2011, 3, 1, 8, 330, 11000), points));
        put_workout(folder, "2010/12/20101224080000.ss",
                    lap_file_v20(u"", overview_summary(2010, 12, 24, 8, 600, 20000)));
    }
};

TEST_F(OverviewWindows, TotalsFollowThePeriodAndTheChartItsMeasure) {
    TrainingSummaryWindow window;
    // refresh() is called before any check so the tables hold the three workouts.
    window.refresh();
    EXPECT_EQ(window.windowTitle(), "Training summary");
    EXPECT_EQ(window.tabs()->tabText(0), "Totals");
    EXPECT_EQ(window.tabs()->tabText(1), "Records");
    QTableWidget* table = window.totals_table();
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "Distance (km)");
    // Rows run oldest period first and end with a Total row.
    EXPECT_EQ(column(table, 0), (std::vector<QString>{"2010-12", "2011-02", "2011-03", "Total"}));
    // The total adds the periods: 600 + 3600 + 330 = 4530 s, shown as 01:15:30.
    EXPECT_EQ(column(table, 2),
              (std::vector<QString>{"00:10:00", "01:00:00", "00:05:30", "01:15:30"}));
    // Likewise 2.00 + 10.00 + 1.10 = 13.10 km.
    EXPECT_EQ(column(table, 3), (std::vector<QString>{"2.00", "10.00", "1.10", "13.10"}));
    // The chart has one value per period row, without the total, and by default measures time in
    // seconds.
    EXPECT_EQ(window.chart()->values(), (std::vector<uint64_t>{600, 3600, 330}));

    // Changing the period box regroups the table at once, without another refresh; index 2 groups
    // by year.
    window.period_box()->setCurrentIndex(2);
    EXPECT_EQ(column(table, 0), (std::vector<QString>{"2010", "2011", "Total"}));
    // Metric index 1 switches the chart to distance: 20000 for 2010 and 100000 + 11000 = 111000
    // for 2011.
    window.metric_box()->setCurrentIndex(1);
    EXPECT_EQ(window.chart()->values(), (std::vector<uint64_t>{20000, 111000}));
    // Index 0 groups by ISO week: 24 Dec 2010 falls in week 51, 7 Feb 2011 in week 6 and 1 Mar
    // 2011 in week 9.
    window.period_box()->setCurrentIndex(0);
    EXPECT_EQ(column(table, 0),
              (std::vector<QString>{"2010-W51", "2011-W06", "2011-W09", "Total"}));

    // Every control must carry an accessible name; the object name is printed on failure to tell
    // which one lacks it.
    for (QWidget* control : std::initializer_list<QWidget*>{
             window.period_box(), window.metric_box(), window.totals_table(),
             window.records_table(), window.chart(), window.tabs()}) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
}

// Records are computed from track points only once the Records tab is shown, and a double-click on
// a record names the workout file it came from.
TEST_F(OverviewWindows, RecordsAreReadWhenShownAndNameTheirWorkout) {
    TrainingSummaryWindow window;
    window.refresh();
    EXPECT_EQ(window.records_table()->rowCount(), 0);  // no track read yet
    window.tabs()->setCurrentIndex(1);
    QTableWidget* records = window.records_table();
    EXPECT_EQ(column(records, 0),
              (std::vector<QString>{"400 m", "1 km", "Longest distance", "Longest time"}));
    // The 400 m and 1 km records come from the March track; the longest distance and longest time
    // come from the February workout.
    EXPECT_EQ(column(records, 1), (std::vector<QString>{"02:00", "05:00", "10.00 km", "1:00:00"}));
    EXPECT_EQ(column(records, 2)[0], "2011/03/01_08:00:00");

    QSignalSpy chosen(&window, &TrainingSummaryWindow::workout_chosen);
    // Emitting the table's signal directly acts as a double-click on the first record's workout
    // cell; the window answers with the file name and its full path in the workout folder.
    emit records->cellDoubleClicked(0, 2);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "20110301080000.tkl");
    EXPECT_EQ(chosen[0][1].toString().toStdString(), folder + "/2011/03/20110301080000.tkl");

    // A new workout shows after a refresh, also in the records already shown.
    put_workout(folder, "2011/04/20110401080000.tkl",
                track_log_v23(u"", overview_summary(2011, 4, 1, 8, 7200, 1000)));
    // The new 7200 s workout beats 3600 s, so the last row, Longest time, now names it; refresh()
    // refills the records table that is already shown.
    window.refresh();
    EXPECT_EQ(column(records, 2).back(), "2011/04/01_08:00:00");
}

// The bars count time per heart-rate zone from the track they are given and tell whether the track
// has any heart rate at all.
TEST_F(OverviewWindows, ZoneBarsTellWhetherThereIsHeartRate) {
    ZoneBars bars;
    TrackLog track;
    track.add(overview_point(0, 0, 100));
    track.add(overview_point(5, 0, 180));
    track.add(overview_point(8, 0, 180));
    bars.set_track(&track);
    EXPECT_TRUE(bars.has_heart_rate());
    // Points at 0, 5 and 8 s carry 100, 180 and 180: each interval counts in the zone of its
    // starting point, so 5 s land in zone 1 and 3 s in zone 5.
    EXPECT_EQ(bars.times().seconds, (std::array<uint32_t, 5>{5, 0, 0, 0, 3}));
    EXPECT_EQ(bars.accessibleName(), "Heart-rate zones");
    EXPECT_TRUE(bars.accessibleDescription().contains("Zone 5: 171-190, 00:00:03"))
        << bars.accessibleDescription().toStdString();
    // Rendering into a pixmap at a set size checks that painting with data works offscreen.
    bars.resize(300, 100);
    EXPECT_FALSE(bars.grab().isNull());

    // Points without a heart-rate value turn has_heart_rate() off.
    TrackLog without;
    without.add(overview_point(0, 0));
    without.add(overview_point(5, 0));
    bars.set_track(&without);
    EXPECT_FALSE(bars.has_heart_rate());
    // A null track is accepted and also reads as no heart rate.
    bars.set_track(nullptr);
    EXPECT_FALSE(bars.has_heart_rate());
}

// search_changed fires once per typed character, two for "La", carrying the full text so far;
// Escape clears the field and fires with an empty string.
TEST(WorkoutSearchFieldTest, TypingAsksForAFilterAndEscapeClears) {
    UseBuiltInEnglish();
    WorkoutSearchField field;
    EXPECT_EQ(field.accessibleName(), "Search workouts");
    QSignalSpy changed(&field, &WorkoutSearchField::search_changed);
    QTest::keyClicks(&field, "La");
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last()[0].toString(), "La");
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_EQ(changed.last()[0].toString(), "");
}

}  // namespace
}  // namespace kestrun
