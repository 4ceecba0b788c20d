/*
 * Exercises ChartView, the widget that draws a lap chart for a workout without a track, or a track
 * chart for one with a track. It is paired with a ScriptedPrompter whose save answers the tests
 * queue. set_workout only takes the data; the chart is built once the widget is shown, and its
 * accessible name and description then tell what it draws. Other tests cover taking data prepared
 * elsewhere, tooltips over bars, translated text, menu choices saved to the user profile, and PNG
 * and SVG export through the save dialog. SetUp resets language, profile and units so the English
 * strings and defaults hold.
 */
#include "chart/ui/chart_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <memory>

#include "chart/chart_fixture.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/settings_store.h"
#include "support/temp_dir.h"
#include "ui/prompter.h"

namespace kestrun {
namespace {

using testing::track_point_at;
using testing::workout_of_laps;

std::vector<uint32_t> twenty_laps() {
    // Twenty laps of 89.10 s (in hundredths), except lap 3 at 88.20, lap 7 at 87.90 (the fastest)
    // and lap 19 at 91.20 (the slowest); they sum to 178200, an average of 8910.
    std::vector<uint32_t> durations(20, 8910);
    durations[2] = 8820;
    durations[6] = 8790;
    durations[18] = 9120;
    return durations;
}

TrackLog gps_track() {
    // 601 points a second apart, 2.8 m each, so 1.68 km in 10 minutes; speed cycles between 10.0
    // and 10.6 km/h, and heart rate climbs one bpm every 20 s.
    TrackLog track;
    for (int s = 0; s <= 600; ++s)
        track.add(track_point_at(s, static_cast<uint16_t>(1000 + s % 7 * 10),
                                 static_cast<uint8_t>(130 + s / 20), 100, 28));
    return track;
}

class ChartViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuiltInEnglish();
        set_current_user_profile(UserProfile{});
        set_current_unit_system(UnitSystem{});
        view_ = std::make_unique<ChartView>(&prompter_);
        // The fixed 640 × 360 size is what the PNG export below must reproduce.
        view_->resize(640, 360);
    }
    void TearDown() override {
        view_.reset();
        UseBuiltInEnglish();
    }
    // Actions are looked up by object name, so translated menu texts don't affect the lookups.
    QAction* menu_action(QMenu* menu, const char* name) { return menu->findChild<QAction*>(name); }

    ScriptedPrompter prompter_;
    std::unique_ptr<ChartView> view_;
    testing::TempDir dir_;
};

TEST_F(ChartViewTest, HiddenChartIsBuiltOnlyWhenShown) {
    Workout workout = workout_of_laps(twenty_laps());
    view_->set_workout(&workout, nullptr);
    // The name is known before the build, but the description stays empty until the chart is
    // built.
    EXPECT_FALSE(view_->built());
    EXPECT_EQ(view_->accessibleName(), "Lap chart");
    EXPECT_TRUE(view_->accessibleDescription().isEmpty());

    view_->show();
    QTRY_VERIFY(view_->built());
    // 178200 / 20 = 8910 hundredths gives the average of 01:29.10.
    EXPECT_EQ(view_->accessibleDescription(),
              "20 laps, fastest lap 7 in 01:27.90, slowest lap 19 in 01:31.20, average 01:29.10");
    EXPECT_EQ(view_->lap_data().bars.size(), 20u);

    // What a screen reader asks for.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view_.get());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Chart);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Lap chart");
    EXPECT_EQ(accessible->text(QAccessible::Description), view_->accessibleDescription());
}

TEST_F(ChartViewTest, FollowsTheWorkoutItIsGiven) {
    view_->show();
    Workout laps = workout_of_laps(twenty_laps());
    view_->set_workout(&laps, nullptr);
    EXPECT_FALSE(view_->is_track_chart());

    Workout gps = workout_of_laps({20000, 20000, 20100});
    TrackLog track = gps_track();
    // With a track the view switches to the track chart; laps of 200, 200 and 201 s give
    // boundaries at 200 and 400 s only.
    view_->set_workout(&gps, &track);
    EXPECT_TRUE(view_->is_track_chart());
    EXPECT_EQ(view_->accessibleName(), "Track chart");
    // 601 × 2.8 m = 1682.8 m, covered in 600 s.
    EXPECT_TRUE(view_->accessibleDescription().startsWith("1.68 km in 0:10:00. Speed from"));
    EXPECT_EQ(view_->track_data().lap_boundaries.size(), 2u);

    view_->clear();
    EXPECT_EQ(view_->accessibleDescription(), "No workout loaded");
}

// A chart made on the page's loading thread is taken when it was made for the chart's current
// choices, and made anew when they changed meanwhile.
TEST_F(ChartViewTest, TakesAChartMadeElsewhereOnlyForItsOwnChoices) {
    view_->show();
    Workout gps = workout_of_laps({20000, 20000, 20100});
    TrackLog track = gps_track();
    // Prepared data carries the options and units it was made for, which the view compares with
    // its own.
    PreparedTrackChart prepared{
        view_->options(), current_unit_system(),
        track_chart_data(track, &gps, current_unit_system(), view_->options())};
    prepared.data.lap_boundaries = {1.0};  // marks the prepared data apart from a made one
    view_->set_workout(&gps, &track, prepared);
    EXPECT_EQ(view_->track_data().lap_boundaries, std::vector<double>{1.0});
    EXPECT_TRUE(view_->accessibleDescription().startsWith("1.68 km in 0:10:00."));

    prepared.options.x_axis =
        prepared.options.x_axis == ChartXAxis::Time ? ChartXAxis::Distance : ChartXAxis::Time;
    // With the axis flipped the prepared options no longer match, so the view makes its own data
    // and the 1.0 marker is gone.
    view_->set_workout(&gps, &track, prepared);
    EXPECT_EQ(view_->track_data().lap_boundaries.size(), 2u);
    view_->clear();
}

TEST_F(ChartViewTest, HoveringABarTellsItsLap) {
    Workout workout = workout_of_laps(twenty_laps());
    view_->set_workout(&workout, nullptr);
    view_->show();
    QTRY_VERIFY(view_->built());
    // Every twentieth of the plot is one lap; the seventh column lies a little left of the middle.
    QString tip;
    // Steps 4 px at a time along the middle row until a tooltip names lap 7.
    for (int x = 0; x < view_->width() && tip.isEmpty(); x += 4) {
        QString here = view_->tip_at(QPoint(x, view_->height() / 2));
        if (here.startsWith("Lap 7:"))
            tip = here;
    }
    // The split sums laps 1 to 7: 5 × 89.10 + 88.20 + 87.90 = 621.60 s.
    EXPECT_EQ(tip, "Lap 7: 01:27.90, split 10:21.60");
    // The top-left corner holds no bar, so there is no tip.
    EXPECT_TRUE(view_->tip_at(QPoint(1, 1)).isEmpty());
}

TEST_F(ChartViewTest, DescriptionInTheCurrentLanguage) {
    // The German file is copied into the folder that SelectLanguage reads; refresh_language then
    // retranslates the view.
    std::filesystem::copy_file(std::string(KESTRUN_LANG_SOURCE) + "/de.ini",
                               language_folder() + "/de.ini",
                               std::filesystem::copy_options::overwrite_existing);
    LanguageRecord german;
    german.file_name = "de.ini";
    german.english_name = "German";
    german.own_name = "Deutsch";
    ASSERT_EQ(SelectLanguage(german), 0);
    Workout workout = workout_of_laps(twenty_laps());
    view_->set_workout(&workout, nullptr);
    view_->refresh_language();
    view_->show();
    QTRY_VERIFY(view_->built());
    EXPECT_EQ(view_->accessibleName(), "Rundendiagramm");
    EXPECT_TRUE(view_->accessibleDescription().startsWith("20 Runden, schnellste Runde 7"));
}

TEST_F(ChartViewTest, MenuChoicesGoToTheSettingsAndSurviveARestart) {
    Workout workout = workout_of_laps({20000, 40000});
    TrackLog track = gps_track();
    view_->set_workout(&workout, &track);
    view_->show();
    // Each menu choice emits options_changed once, three times in all.
    QSignalSpy changed(view_.get(), &ChartView::options_changed);

    std::unique_ptr<QMenu> menu(view_->build_context_menu());
    ASSERT_TRUE(menu_action(menu.get(), "showAltitude"));
    EXPECT_TRUE(menu_action(menu.get(), "showSpeed")->isChecked());
    menu_action(menu.get(), "showAltitude")->trigger();
    menu_action(menu.get(), "byTime")->trigger();
    menu_action(menu.get(), "showPace")->trigger();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_TRUE(view_->options().shows(ChartSeries::Altitude));
    EXPECT_EQ(view_->track_data().x_axis, ChartXAxis::Time);
    EXPECT_TRUE(view_->track_data().pace);

    // The exit saves the user's settings; the next start reads them back.
    AppSettings app;
    app.current_user = "Runner";
    SaveSettings(app);
    set_current_user_profile(UserProfile{});
    UserProfile again = LoadUserProfile("Runner", "");
    EXPECT_EQ(again.legend, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(again.graph_type, (std::array<uint32_t, 3>{0, 1, 0}));
    set_current_user_profile(again);
    // A new view reads its options from the current profile when it is made.
    ChartView restarted(&prompter_);
    EXPECT_TRUE(restarted.options().shows(ChartSeries::Altitude));
    EXPECT_EQ(restarted.options().x_axis, ChartXAxis::Time);

    // A lap chart has nothing to choose but the export.
    Workout laps = workout_of_laps(twenty_laps());
    view_->set_workout(&laps, nullptr);
    std::unique_ptr<QMenu> lap_menu(view_->build_context_menu());
    // A lap chart's menu has the export entry but no series choices.
    EXPECT_TRUE(menu_action(lap_menu.get(), "exportPng"));
    EXPECT_FALSE(menu_action(lap_menu.get(), "showAltitude"));
}

TEST_F(ChartViewTest, ExportsPngAndSvgThroughTheSaveDialog) {
    Workout workout = workout_of_laps(twenty_laps());
    view_->set_workout(&workout, nullptr);
    view_->show();

    std::string png = dir_.file("laps.png");
    // answer_save queues the path the next save dialog returns; the image keeps the widget's 640 ×
    // 360 size.
    prompter_.answer_save(png);
    EXPECT_EQ(view_->export_png(), 0);
    QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(640, 360));
    // The last prompter record shows that the dialog offered only the PNG filter.
    EXPECT_EQ(prompter_.records().back().file.filters,
              (std::vector<std::string>{"PNG image (*.png)"}));

    std::string svg = dir_.file("laps.svg");
    prompter_.answer_save(svg);
    EXPECT_EQ(view_->export_svg(), 0);
    QFile file(QString::fromStdString(svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray document = file.readAll();
    EXPECT_TRUE(document.startsWith("<?xml"));
    // The SVG holds the chart's text, such as the fastest-lap label.
    EXPECT_TRUE(document.contains("Fastest (Lap 7)"));
    EXPECT_TRUE(document.trimmed().endsWith("</svg>"));

    // Cancelled: nothing written, nothing said.
    EXPECT_EQ(view_->export_png(), -1);
    EXPECT_TRUE(prompter_.messages().empty());

    // A folder that does not exist: the user is told, no file appears.
    std::string nowhere = dir_.file("missing/chart.svg");
    prompter_.answer_save(nowhere);
    // -2 marks a write that failed after a path was chosen.
    EXPECT_EQ(view_->export_svg(), -2);
    ASSERT_EQ(prompter_.messages().size(), 1u);
    EXPECT_EQ(prompter_.messages()[0].text, "The chart could not be saved as " + nowhere);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
}  // namespace kestrun
