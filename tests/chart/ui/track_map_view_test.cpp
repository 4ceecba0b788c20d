/*
 * Tests TrackMapView, the widget that draws a workout's GPS track over map tiles. SetUp gives each
 * test a 601-point track, a tile cache folder in a temporary directory and default map settings,
 * so no tiles exist until fill_tiles writes them. The view builds its scene when shown or when
 * ensure_built is called, large tracks in the background. It then answers screen readers,
 * tooltips, keys, the mouse, and a ChartView linked to it. Tile use is checked through a recording
 * TileRequester and, for downloads, through a local TileServer that counts requests.
 */
#include "chart/ui/track_map_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "chart/chart_fixture.h"
#include "chart/map_drawing.h"
#include "chart/map_tiles.h"
#include "chart/ui/chart_map_link.h"
#include "chart/ui/chart_view.h"
#include "platform/file_times.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/map_settings.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tiles/tile_server.h"
#include "ui/prompter.h"

namespace kestrun {
namespace {

using testing::track_point_at;
using testing::workout_of_laps;

// Ten minutes running east and back north of 47.37° N, 8.54° E, a point a second.
TrackLog gps_track() {
    // Coordinates are in 1e-7 degrees, as the expected 47.37000° N, 8.54000° E shows. The track
    // goes 300 s east at 0.0001° a second to 8.57°, then 300 s north at 0.00006° a second to
    // 47.388°. With 3.0 m steps, 601 points make 1.80 km; heart rate is 120 + s / 10, so 165 at
    // 450 s.
    TrackLog track;
    for (int s = 0; s <= 600; ++s) {
        TrackPoint p = track_point_at(s, static_cast<uint16_t>(900 + 2 * s),
                                      static_cast<uint8_t>(120 + s / 10), 400, 30);
        int leg = std::min(s, 300);
        p.set_longitude(85400000 + 1000 * leg);
        p.set_latitude(473700000 + 600 * std::max(0, s - 300));
        track.add(p);
    }
    return track;
}

// Only red, green and blue are compared, so the pixel's alpha doesn't matter.
bool same_colour(QRgb pixel, ChartColor colour) {
    return qRed(pixel) == colour.red && qGreen(pixel) == colour.green &&
           qBlue(pixel) == colour.blue;
}

// Records the tiles the map asks for.
struct RecordingRequester : TileRequester {
    // Each entry is a tile the map asked for and whether it asked because its cached copy was too
    // old.
    std::vector<std::pair<TileId, bool>> wanted;
    void want(const TileId& tile, bool stale) override { wanted.push_back({tile, stale}); }
};

class TrackMapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseBuiltInEnglish();
        set_current_user_profile(UserProfile{});
        set_current_unit_system(UnitSystem{});
        save_map_settings(MapSettings{});
        workout_ = workout_of_laps({20000, 20000, 20100});
        track_ = gps_track();
        view_ = std::make_unique<TrackMapView>(&prompter_);
        view_->set_tile_root(dir_.file("tiles"));
        view_->resize(640, 480);
    }

    // Solid tiles for everything the map shows now.
    void fill_tiles(QColor colour, int64_t age_seconds = 0) {
        // Writes one solid PNG at the cache path of each tile in the current viewport; for a
        // positive age, touch sets the file's modification time that many seconds back.
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(colour);
        for (const VisibleTile& t : visible_tiles(view_->viewport())) {
            std::string path = tile_cache_path(dir_.file("tiles"), "osm", t.tile);
            // The folder part of the path is made first, since saving the image doesn't create
            // folders.
            ASSERT_EQ(make_folders(path.substr(0, path.rfind('/'))), 0);
            ASSERT_TRUE(tile.save(QString::fromStdString(path), "PNG"));
            if (age_seconds > 0) {
                std::string command =
                    "touch -d @" + std::to_string(wall_clock_seconds() - age_seconds) + " " + path;
                ASSERT_EQ(std::system(command.c_str()), 0);
            }
        }
    }

    ScriptedPrompter prompter_;
    testing::TempDir dir_;
    Workout workout_;
    TrackLog track_;
    std::unique_ptr<TrackMapView> view_;
};

TEST_F(TrackMapViewTest, BuiltWhenShownAndSpokenToScreenReaders) {
    view_->set_workout(&workout_, &track_);
    EXPECT_FALSE(view_->built());
    EXPECT_EQ(view_->accessibleName(), "Track map");
    EXPECT_TRUE(view_->accessibleDescription().isEmpty());
    view_->show();
    QTRY_VERIFY(view_->built());
    // 1.80 km is 601 × 3.0 m; the ends are the first point and the last, 0.03° east and 0.018°
    // north of it.
    EXPECT_TRUE(view_->accessibleDescription().startsWith(
        "A track of 1.80 km from 47.37000° N, 8.54000° E to 47.38800° N, 8.57000° E"))
        << view_->accessibleDescription().toStdString();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view_.get());
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Graphic);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Track map");
    EXPECT_EQ(accessible->text(QAccessible::Description), view_->accessibleDescription());

    // Points without a position leave nothing to draw, and the description says so.
    TrackLog nowhere;
    for (int s = 0; s < 10; ++s) {
        TrackPoint p = track_point_at(s, 900, 120, 0, 30);
        p.set_longitude(TrackPoint::kNoPosition);
        nowhere.add(p);
    }
    view_->set_workout(&workout_, &nowhere);
    EXPECT_EQ(view_->accessibleDescription(), "No GPS data !");
    view_->clear();
    EXPECT_EQ(view_->accessibleDescription(), "No workout loaded");
}

TEST_F(TrackMapViewTest, TrackOnAPlainBackgroundOrOnTheCachedTiles) {
    view_->set_workout(&workout_, &track_);
    // render_image works without showing the view; with no cached tiles, the background colour
    // fills the bottom middle of the image.
    QImage plain = view_->render_image(QSize(640, 480));
    EXPECT_TRUE(same_colour(plain.pixel(320, 470), map_colors::kBackground));
    int track_pixels = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            track_pixels += std::abs(qRed(plain.pixel(x, y)) - qBlue(plain.pixel(x, y))) > 80;
    EXPECT_GT(track_pixels, 500);

    // The view is built first so its viewport is fitted to the track before fill_tiles asks which
    // tiles it covers.
    view_->ensure_built();
    fill_tiles(QColor(10, 20, 200));
    QImage tiled = view_->render_image(QSize(640, 480));
    EXPECT_EQ(tiled.pixel(320, 470), QColor(10, 20, 200).rgb());
    EXPECT_EQ(tiled.pixel(5, 5), QColor(10, 20, 200).rgb());
}

TEST_F(TrackMapViewTest, LargeTrackIsMadeInTheBackgroundAndDroppedWhenTheWorkoutChanges) {
    TrackLog large;
    // 200000 points 3.0 m apart make 600 km; their times wrap every 86400 s.
    for (int s = 0; s < 200000; ++s) {
        TrackPoint p = track_point_at(s % 86400, 1000, 130, 0, 30);
        p.set_longitude(85400000 + 10 * s);
        p.set_latitude(473700000 + 7 * (s % 5000));
        large.add(p);
    }
    view_->show();
    view_->set_workout(&workout_, &large);
    view_->mark_seconds(100);  // before the data: kept until it comes
    QTRY_VERIFY_WITH_TIMEOUT(view_->built(), 20000);
    EXPECT_EQ(view_->scene()->track().size(), 200000u);
    // Point 100 is the first point at 100 s, so the mark made before the build lands there.
    EXPECT_EQ(view_->marked_point(), 100);
    EXPECT_TRUE(view_->accessibleDescription().startsWith("A track of 600.00 km"))
        << view_->accessibleDescription().toStdString();

    // A new workout while the data is made: the build ends and the new one is shown.
    view_->set_workout(&workout_, &large);
    view_->set_workout(&workout_, &track_);
    view_->repaint();
    QTRY_VERIFY(view_->built());
    EXPECT_EQ(view_->scene()->track().size(), 601u);
    // And a map that goes away while it builds.
    auto other = std::make_unique<TrackMapView>(&prompter_);
    other->show();
    other->set_workout(&workout_, &large);
    other.reset();
}

TEST_F(TrackMapViewTest, KeysWheelAndDoubleClickMoveAndFitTheView) {
    view_->set_workout(&workout_, &track_);
    view_->show();
    QTRY_VERIFY(view_->built());
    const MapViewport fitted = view_->viewport();
    // Each + or - key changes the zoom by 0.5; arrows move the centre, and Home refits to the
    // track.
    QTest::keyClick(view_.get(), Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view_->viewport().zoom, fitted.zoom + 0.5);
    QTest::keyClick(view_.get(), Qt::Key_Minus);
    QTest::keyClick(view_.get(), Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(view_->viewport().zoom, fitted.zoom - 0.5);
    QTest::keyClick(view_.get(), Qt::Key_Right);
    EXPECT_GT(view_->viewport().center.x, fitted.center.x);
    QTest::keyClick(view_.get(), Qt::Key_Up);
    EXPECT_LT(view_->viewport().center.y, fitted.center.y);
    QTest::keyClick(view_.get(), Qt::Key_Home);
    EXPECT_DOUBLE_EQ(view_->viewport().zoom, fitted.zoom);
    EXPECT_DOUBLE_EQ(view_->viewport().center.x, fitted.center.x);

    // An angle delta of 240, two wheel notches of 120, zooms in by 1.
    QWheelEvent wheel(QPointF(100, 100), view_->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.get(), &wheel);
    EXPECT_DOUBLE_EQ(view_->viewport().zoom, fitted.zoom + 1);

    // A drag 40 px right and 30 px down pulls the map with the pointer, so the centre moves west.
    QTest::mousePress(view_.get(), Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(view_.get(), QPoint(340, 230));
    QTest::mouseRelease(view_.get(), Qt::LeftButton, {}, QPoint(340, 230));
    EXPECT_LT(view_->viewport().center.x, fitted.center.x);

    // A double-click refits, bringing back the fitted zoom.
    QTest::mouseDClick(view_.get(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_DOUBLE_EQ(view_->viewport().zoom, fitted.zoom);

    // A user's view stays when the window grows; a fitted one fits the new size.
    view_->resize(800, 600);
    EXPECT_GT(view_->viewport().zoom, fitted.zoom);
}

TEST_F(TrackMapViewTest, HoverShowsThePointAndMarksTheChartsMoment) {
    view_->set_workout(&workout_, &track_);
    view_->show();
    QTRY_VERIFY(view_->built());
    // Point 450 is 7:30 into the track; its pixel comes from the viewport's projection.
    WorldPoint at = view_->viewport().to_screen(view_->scene()->track().points[450]);
    QPoint pixel(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
    QString tip = view_->tip_at(pixel);
    EXPECT_TRUE(tip.startsWith("Time: 0:07:3")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("Heart rate: 16")) << tip.toStdString();
    // The bottom-left corner is away from the track, so there is no tip.
    EXPECT_TRUE(view_->tip_at(QPoint(5, 470)).isEmpty());

    QSignalSpy hovered(view_.get(), &TrackMapView::point_hovered);
    QTest::mouseMove(view_.get(), pixel);
    ASSERT_GE(hovered.count(), 1);
    EXPECT_NEAR(hovered.last().at(0).toDouble(), 450, 3);
    // point_hovered carries the point index and its distance: 451 × 3.0 m = 1.353 km.
    EXPECT_NEAR(hovered.last().at(1).toDouble(), 1.353, 0.01);

    // With one point a second, 120.4 s marks point 120; -1 clears the mark.
    view_->mark_seconds(120.4);
    EXPECT_EQ(view_->marked_point(), 120);
    view_->mark_seconds(-1);
    EXPECT_EQ(view_->marked_point(), -1);
}

TEST_F(TrackMapViewTest, ChartCursorAndMapPointerMarkTheSameMomentBothWays) {
    ChartView chart(&prompter_);
    chart.resize(640, 360);
    chart.set_workout(&workout_, &track_);
    view_->set_workout(&workout_, &track_);
    // Links the chart's cursor to the map's mark, and the map's hovered point to the chart's
    // cursor.
    link_chart_and_map(&chart, view_.get());
    chart.show();
    view_->show();
    QTRY_VERIFY(chart.built() && view_->built());
    chart.repaint();

    // The middle of the chart's distance axis is the middle of the track.
    QPoint middle;
    // Scans the row at y 180 for the first pixel whose x value reaches half the distance axis.
    for (int x = 0; x < chart.width() && middle.isNull(); ++x) {
        double value = chart.x_at(QPoint(x, 180));
        if (value >= chart.track_data().x_max / 2)
            middle = QPoint(x, 180);
    }
    ASSERT_FALSE(middle.isNull());
    // The moves go to each widget itself: both windows lie at the screen's corner, and a move
    // through the screen would reach whichever is on top.
    auto move_to = [](QWidget* widget, QPoint position) {
        QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    };
    move_to(&chart, middle);
    // Half the distance of 601 equal steps is about point 300.
    EXPECT_NEAR(view_->marked_point(), 300, 3);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&chart, &leave);
    EXPECT_EQ(view_->marked_point(), -1);

    // The map's pointer on the point of 7:30 draws the chart's cursor at its distance.
    WorldPoint at = view_->viewport().to_screen(view_->scene()->track().points[450]);
    move_to(view_.get(), QPoint(static_cast<int>(std::lround(at.x)),
                                static_cast<int>(std::lround(at.y))));
    // The chart's cursor is in distance units: 1.353 km for point 450.
    EXPECT_NEAR(chart.cursor(), 1.353, 0.01);
    QApplication::sendEvent(view_.get(), &leave);
    // Leaving the map sets a negative cursor, meaning none.
    EXPECT_LT(chart.cursor(), 0);
}

TEST_F(TrackMapViewTest, ColouringIsKeptAcrossStarts) {
    view_->set_workout(&workout_, &track_);
    view_->ensure_built();
    // Speed is the default colouring.
    EXPECT_EQ(view_->scene()->colours().colouring, MapColouring::Speed);
    std::unique_ptr<QMenu> menu(view_->build_context_menu());
    QAction* heart = menu->findChild<QAction*>("colourHeartRate");
    ASSERT_TRUE(heart);
    EXPECT_EQ(heart->text(), "Colour by heart rate");
    heart->trigger();
    EXPECT_EQ(view_->scene()->colours().colouring, MapColouring::HeartRate);
    // The choice is written to the map settings at once, saved as 1 for heart rate.
    EXPECT_EQ(load_map_settings().colouring, 1);

    // A new view reads the saved colouring when it is made.
    TrackMapView restarted(&prompter_);
    EXPECT_EQ(restarted.colouring(), MapColouring::HeartRate);
    std::unique_ptr<QMenu> again(restarted.build_context_menu());
    EXPECT_TRUE(again->findChild<QAction*>("colourHeartRate")->isChecked());
    EXPECT_TRUE(again->findChild<QAction*>("exportPng"));
    EXPECT_TRUE(again->findChild<QAction*>("exportSvg"));
}

TEST_F(TrackMapViewTest, ExportsPngAndSvgThroughTheSaveDialog) {
    view_->set_workout(&workout_, &track_);
    std::string png = dir_.file("map.png");
    prompter_.answer_save(png);
    // Export works without showing the view; the PNG keeps the view's 640 × 480 size.
    EXPECT_EQ(view_->export_png(), 0);
    QImage image(QString::fromStdString(png));
    EXPECT_EQ(image.size(), QSize(640, 480));
    std::string svg = dir_.file("map.svg");
    prompter_.answer_save(svg);
    EXPECT_EQ(view_->export_svg(), 0);
    std::string text = testing::text_of(svg);
    // The SVG draws the track as a polyline.
    EXPECT_NE(text.find("<polyline"), std::string::npos);
    EXPECT_EQ(view_->export_png(), -1);  // no answer: cancelled
}

TEST_F(TrackMapViewTest, OnlyTheVisibleTilesAreAskedForAndOldOnesRefreshed) {
    RecordingRequester requester;
    view_->set_workout(&workout_, &track_);
    // Every tile request goes to the recorder with its stale flag.
    view_->set_tile_requester(&requester);
    view_->show();
    QTRY_VERIFY(view_->built());
    std::vector<VisibleTile> visible = visible_tiles(view_->viewport());
    // With an empty cache, each request is for a missing tile, not a stale one, and only for tiles
    // in view.
    QTRY_VERIFY(!requester.wanted.empty());
    for (const auto& [tile, stale] : requester.wanted) {
        EXPECT_FALSE(stale);
        EXPECT_TRUE(std::any_of(visible.begin(), visible.end(),
                                [&](const VisibleTile& v) { return v.tile == tile; }));
    }
    // Tiles an hour older than kTileFreshSeconds are drawn but asked for again, flagged as stale.
    fill_tiles(QColor(0, 150, 0), kTileFreshSeconds + 3600);
    requester.wanted.clear();
    for (const VisibleTile& v : visible)
        view_->tile_arrived(v.tile);
    QTRY_VERIFY(!requester.wanted.empty());
    EXPECT_TRUE(requester.wanted.front().second);

    // Fresh tiles need nothing, so a repaint asks for no tile.
    fill_tiles(QColor(0, 150, 0));
    requester.wanted.clear();
    for (const VisibleTile& v : visible)
        view_->tile_arrived(v.tile);
    view_->repaint();
    EXPECT_TRUE(requester.wanted.empty());
}

TEST_F(TrackMapViewTest, DownloadsTurnedOnFillTheViewFromTheServer) {
    // The server answers every tile request with this one green PNG.
    QImage green(256, 256, QImage::Format_RGB32);
    green.fill(QColor(0, 180, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "PNG");
    testing::TileServer server(png);

    // Off by default: nothing is asked for.
    view_->set_tile_module(KESTRUN_TILE_MODULE);
    view_->set_workout(&workout_, &track_);
    view_->show();
    QTRY_VERIFY(view_->built());
    view_->repaint();
    QTest::qWait(100);
    EXPECT_TRUE(server.seen().isEmpty());

    MapSettings settings;
    settings.download_tiles = true;
    settings.tile_address = server.address("ok").toStdString();
    save_map_settings(settings);
    // reload_settings picks up the saved download choice and server address.
    view_->reload_settings();
    view_->repaint();
    std::size_t visible = visible_tiles(view_->viewport()).size();
    // Each visible tile is fetched once, with at most two requests open at a time.
    QTRY_COMPARE(static_cast<std::size_t>(server.seen().size()), visible);
    EXPECT_LE(server.most_open(), 2);
    // The downloaded green now shows where the plain background was before.
    QTRY_COMPARE(view_->grab().toImage().pixel(320, 470), QColor(0, 180, 0).rgb());
}

}  // namespace
}  // namespace kestrun
