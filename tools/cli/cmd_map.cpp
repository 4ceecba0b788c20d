// The map of a workout's track as a PNG picture. This command alone draws with Qt Gui (fonts and
// PNG files); the other commands never load it.
#ifdef KESTRUN_CLI_MAP
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <string>

#include "chart/map_colour.h"
#include "chart/map_scene.h"
#include "chart/map_tiles.h"
#include "chart/ui/paint/map_painting.h"
#include "cli.h"
#include "platform/atomic_file.h"
#include "platform/file_times.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "settings/map_settings.h"
#include "settings/settings_keys.h"
#include "ui/string_ids.h"
#include "workout/loaded_workout.h"

namespace kestrun::cli {
namespace {

// Inclusive bounds for each side given to --size.
constexpr int kMinSide = 16;
constexpr int kMaxSide = 8192;

bool parse_size(const std::string& text, int& width, int& height) {
    // %n records how many characters the two numbers used and is not counted in the return value.
    // A trailing suffix such as in '800x600px' therefore fails the whole-string check, while
    // '800x600' gives 800 and 600.
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%dx%d%n", &width, &height, &consumed) != 2 ||
        consumed != static_cast<int>(text.size()))
        return false;
    return width >= kMinSide && width <= kMaxSide && height >= kMinSide && height <= kMaxSide;
}

}  // namespace

int cmd_map(CliContext& context) {
    const std::string& path = context.args[0];
    const std::string& output = context.args[1];
    int width = 800;
    int height = 600;
    MapSettings settings = load_map_settings();
    auto colouring = static_cast<MapColouring>(settings.colouring);
    // Options follow FILE and OUT as name/value pairs, so i steps by two, and a name with no value
    // is refused.
    for (std::size_t i = 2; i < context.args.size(); i += 2) {
        const std::string& option = context.args[i];
        if (i + 1 >= context.args.size())
            return fail(context, "kestrun-cli: " + option + " needs a value");
        const std::string& value = context.args[i + 1];
        if (option == "--size") {
            // parse_size may change width and height before its range check fails, but the command
            // then ends anyway.
            if (!parse_size(value, width, height))
                return fail(context, "kestrun-cli: --size takes WIDTHxHEIGHT, each 16 to 8192");
        } else if (option == "--color") {
            if (!parse_map_colouring(value, colouring))
                return fail(context, "kestrun-cli: --color takes speed, hr or plain");
        } else {
            return fail(context, "kestrun-cli: unknown option " + escape_controls(option));
        }
    }
    if (check_input_file(context, path) != 0 || check_output_file(context, path, output) != 0)
        return 1;
    LoadedWorkout loaded;
    TrackFilterSettings filters{read_skip_not_fixed(), current_unit_system().time_zone_offset};
    if (load_workout_file(path, filters, loaded) != kLoadOk)
        return fail(context, path_text(kStrCannotReadWorkout, path));
    // The second graph-type setting being 1 selects pace.
    bool pace = current_user_profile().graph_type[1] == 1;
    MapScene scene(loaded.tracks.display, &loaded.workout, current_unit_system(), colouring, pace);
    // The Gui application and its fonts are set up only once the scene has something to draw.
    if (scene.empty())
        return fail(context, GetText(kStrNoGpsData));

    // Fonts need a Gui application; the offscreen platform needs no display.
    int argc = 3;
    char name[] = "kestrun-cli";
    char platform_option[] = "-platform";
    char platform[] = "offscreen";
    // argv ends in a null entry and argc counts the three real ones. Both must stay alive as long
    // as application, and the arrays are writable because QGuiApplication takes char**.
    char* argv[] = {name, platform_option, platform, nullptr};
    QGuiApplication application(argc, argv);
    TileImageCache tiles;
    TileSource source{tile_cache_folder(), tile_source_name(settings.tile_address), nullptr,
                      wall_clock_seconds()};
    QImage image =
        render_map_image(scene, QSize(width, height), QGuiApplication::font(), &tiles, &source);
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded in memory first, so the output file is written in one atomic step. A
    // failed encoding and a failed write both report the saving error.
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG") ||
        write_file_atomically(
            output, std::string_view(png.constData(), static_cast<std::size_t>(png.size()))) != 0)
        return fail(context, GetText(kStrErrorSavingFile));
    return 0;
}

}  // namespace kestrun::cli
#endif
