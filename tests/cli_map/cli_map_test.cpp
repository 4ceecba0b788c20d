// `kestrun-cli map` runs as its own process on workouts written here, with and without a tile
// cache.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <cmath>
#include <string>
#include <vector>

#include "chart/map_drawing.h"
#include "chart/map_scene.h"
#include "chart/map_tiles.h"
#include "platform/file_times.h"
#include "settings/library_state.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "workout/track_log_file.h"

namespace kestrun {
namespace {

const std::string kBin = KESTRUN_BIN_DIR;

// Compares red, green and blue only, ignoring alpha.
bool same_colour(QRgb pixel, ChartColor colour) {
    return qRed(pixel) == colour.red && qGreen(pixel) == colour.green &&
           qBlue(pixel) == colour.blue;
}

struct CliMap : ::testing::Test {
    testing::TempDir home;
    std::vector<std::string> env;

    // Besides the library paths, SetUp points XDG_CACHE_HOME into the home, which is where the
    // tile test stores its tiles. set_paths makes workout_file write into the library the CLI is
    // told to read.
    void SetUp() override {
        if (::access((kBin + "/kestrun-cli").c_str(), X_OK) != 0)
            GTEST_SKIP() << "kestrun-cli is not built";
        env = {"HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.file("config"),
               "XDG_DATA_HOME=" + home.file("data"), "XDG_CACHE_HOME=" + home.file("cache"),
               "KESTRUN_PROGRAM_DIR=" + home.path()};
        ::mkdir(home.file("library").c_str(), 0777);
        ::mkdir(home.file("library/user").c_str(), 0777);
        LibraryPaths paths;
        paths.data_path = home.file("library");
        library_state().set_paths(paths);
    }

    testing::Outcome cli(std::vector<std::string> args) {
        args.insert(args.begin(), {kBin + "/kestrun-cli", "--data-path", home.file("library")});
        return testing::run_program(args, env, home.path());
    }

    // A loop of 2,000 points around a park in Zurich, `positioned` or not, started at `hour`.
    std::string workout_file(bool positioned, TrackLog* written = nullptr, uint8_t hour = 8) {
        // The points are one second apart, so 2000 of them span 33 min 20 s, the same figures
        // given to the lap split.
        Workout workout;
        workout.summary.set_start(11, 2, 7, hour, 0, 0);
        workout.summary.set_lap_count(1);
        LapRecord lap;
        lap.set_split(0, 33, 20, 0);
        workout.add_lap(lap);
        TrackLog track;
        for (int i = 0; i < 2000; ++i) {
            TrackPoint p;
            p.set_satellites(7);
            p.set_datetime(11, 2, 7, hour, static_cast<uint8_t>(i / 60 % 60),
                           static_cast<uint8_t>(i % 60));
            // One full turn over the 2000 points, so the track closes into a loop.
            double angle = i * 2 * 3.14159265 / 2000;
            // Without a position, the latitude is 0 and the longitude is kNoPosition.
            p.set_latitude(positioned ? static_cast<int32_t>(473700000 + 30000 * std::sin(angle))
                                      : 0);
            p.set_longitude(positioned ? static_cast<int32_t>(85400000 + 50000 * std::cos(angle))
                                       : TrackPoint::kNoPosition);
            p.set_speed(static_cast<uint16_t>(900 + i));
            p.set_heart_rate(140);
            p.set_step_distance(25);
            track.add(p);
        }
        std::string file_name;
        EXPECT_EQ(write_track_log(workout, track, "park", 1.0, file_name), 0);
        // Hands the caller the same track, so a test can rebuild the scene the CLI will draw.
        if (written)
            *written = track;
        // The written file name begins with year and month digits, and the path is rebuilt from
        // them as workout_folder/YYYY/MM/name.
        return library_state().workout_folder() + "/" + file_name.substr(0, 4) + "/" +
               file_name.substr(4, 2) + "/" + file_name;
    }
};

TEST_F(CliMap, TrackOnAPlainBackgroundAtTheAskedSize) {
    std::string workout = workout_file(true);
    auto drawn = cli({"map", workout, home.file("map.png")});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    QImage image(QString::fromStdString(home.file("map.png")));
    ASSERT_FALSE(image.isNull());
    // Without --size the image is 800x600. A pixel near the top edge, away from the loop, shows
    // the background colour.
    EXPECT_EQ(image.size(), QSize(800, 600));
    EXPECT_TRUE(same_colour(image.pixel(200, 4), map_colors::kBackground));
    // The loop crosses the left half of the middle row once.
    int coloured = 0;
    // Pixels whose red and blue channels differ by more than 60 count as coloured track.
    for (int x = 0; x < 400; ++x) {
        QRgb p = image.pixel(x, 300);
        coloured += std::abs(qRed(p) - qBlue(p)) > 60 ? 1 : 0;
    }
    EXPECT_GT(coloured, 0);

    auto small =
        cli({"map", workout, home.file("small.png"), "--size", "320x200", "--color", "plain"});
    ASSERT_EQ(small.status, 0) << small.err;
    QImage plain(QString::fromStdString(home.file("small.png")));
    EXPECT_EQ(plain.size(), QSize(320, 200));
    bool track = false;
    // With --color plain the track is drawn in kMapPlainColour, and one such pixel in the left
    // half of the middle row is enough.
    for (int x = 0; x < 160 && !track; ++x)
        track = same_colour(plain.pixel(x, 100), kMapPlainColour);
    EXPECT_TRUE(track);
}

TEST_F(CliMap, CachedTilesShowAsTheBackground) {
    TrackLog track;
    std::string workout = workout_file(true, &track);
    // The tiles the map will show: the same scene fitted to the same size.
    MapScene scene(track, nullptr, UnitSystem{}, MapColouring::Plain, false);
    MapViewport view = fit_bounds(scene.track().bounds, 400, 300);
    QImage green(256, 256, QImage::Format_RGB32);
    green.fill(QColor(0, 200, 0));
    std::string root = home.file("cache") + "/kestrun/tiles";
    // Each tile is saved as a solid green 256x256 PNG at its cache path under XDG_CACHE_HOME,
    // after its folders are made.
    for (const VisibleTile& tile : visible_tiles(view)) {
        std::string path = tile_cache_path(root, "osm", tile.tile);
        ASSERT_EQ(make_folders(path.substr(0, path.rfind('/'))), 0);
        ASSERT_TRUE(green.save(QString::fromStdString(path), "PNG"));
    }
    auto drawn = cli({"map", workout, home.file("tiles.png"), "--size", "400x300"});
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    QImage image(QString::fromStdString(home.file("tiles.png")));
    // Pixels near the top and left edges, off the track, must come from the cached tiles.
    EXPECT_EQ(image.pixel(150, 3), QColor(0, 200, 0).rgb());
    EXPECT_EQ(image.pixel(3, 150), QColor(0, 200, 0).rgb());
}

TEST_F(CliMap, RefusalsWriteNothing) {
    std::string without = workout_file(false);
    // This workout starts at 10 instead of 8, so the two workouts get different starts.
    std::string with = workout_file(true, nullptr, 10);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"map", without, home.file("out.png")}, "No GPS data !\n"},
        {{"map", with, home.file("out.png"), "--size", "800"}, ""},
        {{"map", with, home.file("out.png"), "--size", "0x600"}, ""},
        {{"map", with, home.file("out.png"), "--color", "pace"}, ""},
        {{"map", with, home.file("out.png"), "--size"}, ""},
        {{"map", with, home.file("out.png"), "--zoom", "3"}, ""},
    };
    // Only the missing-GPS case has an exact message. The others are a size without x, a zero
    // width, an unknown colour, --size with no value, and --zoom 3.
    for (const auto& c : cases) {
        auto outcome = cli(c.args);
        EXPECT_EQ(outcome.status, 1) << c.args.back();
        EXPECT_FALSE(outcome.err.empty());
        if (!c.error.empty()) {
            EXPECT_EQ(outcome.err, c.error);
        }
        // No refusal may leave out.png behind, which is why every case checks the same path.
        EXPECT_NE(::access(home.file("out.png").c_str(), F_OK), 0) << c.args.back();
    }
}

}  // namespace
}  // namespace kestrun
