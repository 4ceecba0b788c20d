// Writes a month of training for the demo library: two stopwatch scenarios for kestrun-clipsim
// (the month's track sessions, and the newest ones that a download adds while the window is
// open) and GPS runs as GPX files, on a hilly loop, whose speed follows the slope, whose heart
// rate follows the effort, and whose laps are kilometres. Everything is computed, so the demo is
// the same on every machine. One run goes to the folder "fit" instead: scripts/run makes it a FIT
// file with GPSBabel, and `kestrun-demo --fit-activity IN OUT` turns GPSBabel's course into the
// activity an import takes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fit_activity.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6371008.8;

struct Day {
    int year, month, day;
};

std::string two(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

std::string date_text(const Day& d) {
    return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day);
}

// A cumulative lap time as the scenario writes it: h:mm:ss.hh.
std::string lap_text(double seconds) {
    const long hundredths = std::lround(seconds * 100);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld.%02ld", hundredths / 360000,
                  hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100);
    return text;
}

struct Session {
    Day day;
    const char* start;  // hh:mm:ss
    const char* what;
    std::vector<double> laps;  // lap times in seconds
};

void write_scenario(const fs::path& path, const char* heading,
                    const std::vector<Session>& sessions) {
    std::ofstream out(path);
    out << "# " << heading << "\nid 4B 53 01 07\n";
    for (const Session& s : sessions) {
        out << "\n# " << s.what << "\nsession " << date_text(s.day) << ' ' << s.start << '\n';
        double total = 0;
        for (double lap : s.laps) {
            total += lap;
            out << "lap " << lap_text(total) << '\n';
        }
    }
}

// 10 x 400 m, each a little faster than the one before, the last one a sprint.
std::vector<double> getting_faster() {
    std::vector<double> laps;
    for (int i = 0; i < 10; ++i)
        laps.push_back(94.6 - i * 0.72 - (i == 9 ? 1.9 : 0.0) + 0.17 * std::sin(i * 2.3));
    return laps;
}

// 200-400-600-800-600-400-200 m at a steady pace of about 3:50 per kilometre.
std::vector<double> pyramid() {
    std::vector<double> laps;
    for (int metres : {200, 400, 600, 800, 600, 400, 200})
        laps.push_back(metres * 0.229 + (metres <= 200 ? -1.4 : 0.6) + 0.3 * std::cos(metres));
    return laps;
}

// Kilometre laps around a pace in seconds, drifting as the legs tire.
std::vector<double> kilometres(int count, double pace, double drift) {
    std::vector<double> laps;
    for (int i = 0; i < count; ++i)
        laps.push_back(pace + drift * i + 4.0 * std::sin(i * 1.7 + pace));
    return laps;
}

// The loop: about 6.3 km around a lake, with two hills.
struct Place {
    double lat, lon, ele;
};

Place loop_place(double fraction) {
    const double a = 2 * kPi * fraction;
    const double north = 1250 * std::sin(a) + 140 * std::sin(3 * a);
    const double east = 760 * std::cos(a) + 90 * std::cos(2 * a + 0.4);
    const double lat0 = 47.3375, lon0 = 8.5410;
    return {lat0 + north / kEarthRadius * 180 / kPi,
            lon0 + east / (kEarthRadius * std::cos(lat0 * kPi / 180)) * 180 / kPi,
            412 + 28 * std::sin(2 * a + 0.8) + 9 * std::sin(5 * a)};
}

double metres_between(const Place& p, const Place& q) {
    const double r = kPi / 180;
    const double dlat = (q.lat - p.lat) * r, dlon = (q.lon - p.lon) * r;
    const double h =
        std::sin(dlat / 2) * std::sin(dlat / 2) +
        std::cos(p.lat * r) * std::cos(q.lat * r) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 2 * kEarthRadius * std::asin(std::sqrt(h));
}

std::string utc_text(const Day& d, long seconds) {
    return date_text(d) + "T" + two(int(seconds / 3600 % 24)) + ":" + two(int(seconds / 60 % 60)) +
           ":" + two(int(seconds % 60)) + "Z";
}

struct Run {
    Day day;
    long start;  // seconds after midnight UTC
    double kilometres;
    double pace;  // seconds per kilometre on the flat
    const char* name;
    const char* file;
    const char* folder;  // "gps", or "fit" for the run brought in as a FIT file
};

// The loop measured along its line: the place at a distance from the start, so that a runner's
// metres are metres on the map (the drawing's parameter does not run evenly along the line).
class Loop {
public:
    Loop() {
        metres_.push_back(0);
        for (int i = 0; i < kSteps; ++i)
            metres_.push_back(metres_.back() + metres_between(loop_place(double(i) / kSteps),
                                                              loop_place(double(i + 1) / kSteps)));
    }
    double length() const { return metres_.back(); }
    Place at(double metres) const {
        const double along = std::fmod(metres, length());
        const auto next = std::upper_bound(metres_.begin(), metres_.end(), along);
        const auto i = std::clamp<long>(next - metres_.begin() - 1, 0, kSteps - 1);
        const double part = (along - metres_[i]) / (metres_[i + 1] - metres_[i]);
        return loop_place((double(i) + part) / kSteps);
    }

private:
    static constexpr int kSteps = 4000;
    std::vector<double> metres_;
};

// One point a second; a kilometre ends a lap (a track segment).
void write_run(const fs::path& path, const Run& run) {
    const Loop loop;
    std::ofstream out(path);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"kestrun-demo\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\""
           " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n"
           "<trk><name>"
        << run.name << "</name>\n<trkseg>\n";
    double covered = 0, heart = 96;
    Place here = loop.at(0);
    int lap = 1;
    for (long t = 0; covered < run.kilometres * 1000; ++t) {
        const Place ahead = loop.at(covered + 5);
        const double grade = (ahead.ele - here.ele) / 5.0;
        // Slower uphill, a little faster downhill, as a runner holds the effort; a warm-up in the
        // first two minutes.
        const double warm = t < 120 ? 0.8 + 0.2 * t / 120.0 : 1.0;
        const double speed = 1000.0 / run.pace * warm * (1.0 - 0.13 * std::tanh(grade * 18));
        // The heart follows the effort with a lag of about half a minute, and drifts upward.
        const double effort = speed / (1000.0 / 240.0) + 4.0 * std::max(grade, 0.0);
        const double target = 92 + 72 * effort + t / 240.0;
        heart += (target - heart) / 30.0;
        out << "<trkpt lat=\"" << std::to_string(here.lat) << "\" lon=\""
            << std::to_string(here.lon) << "\"><ele>" << std::lround(here.ele * 10) / 10.0
            << "</ele><time>" << utc_text(run.day, run.start + t)
            << "</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>" << std::lround(heart)
            << "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>\n";
        covered += speed;
        here = loop.at(covered);
        // The last few hundred metres belong to the last kilometre.
        if (covered >= lap * 1000.0 && run.kilometres * 1000 - covered > 500) {
            out << "</trkseg>\n<trkseg>\n";
            ++lap;
        }
    }
    out << "</trkseg></trk>\n</gpx>\n";
}

int fit_activity(const char* in, const char* out) {
    std::ifstream input(in, std::ios::binary);
    std::string fit((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (!input.good() && !input.eof()) {
        std::fprintf(stderr, "kestrun-demo: cannot read %s\n", in);
        return 1;
    }
    if (!kestrun::make_fit_activity(fit)) {
        std::fprintf(stderr, "kestrun-demo: %s is not a FIT file as GPSBabel writes them\n", in);
        return 1;
    }
    std::ofstream output(out, std::ios::binary);
    output << fit;
    if (!output.flush()) {
        std::fprintf(stderr, "kestrun-demo: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--fit-activity")
        return fit_activity(argv[2], argv[3]);
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: kestrun-demo OUTDIR\n"
                     "       kestrun-demo --fit-activity IN.fit OUT.fit\n");
        return 1;
    }
    const fs::path dir = argv[1];
    std::error_code error;
    for (const char* folder : {"gps", "fit"}) {
        fs::create_directories(dir / folder, error);
        if (error) {
            std::fprintf(stderr, "kestrun-demo: cannot make %s\n", (dir / folder).c_str());
            return 1;
        }
    }
    const std::vector<Session> month = {
        {{2026, 11, 3}, "18:05:12", "Intervals: 10 x 400 m, getting faster", getting_faster()},
        {{2026, 11, 5}, "07:12:40", "Steady 6 km", kilometres(6, 292, 1.5)},
        {{2026, 11, 10}, "18:10:03", "Pyramid 200 to 800 m", pyramid()},
        {{2026, 11, 12}, "07:05:55", "Steady 8 km", kilometres(8, 288, 1.2)},
        {{2026, 11, 17}, "18:02:47", "Intervals: 10 x 400 m", getting_faster()},
        {{2026, 11, 24}, "18:08:31", "Pyramid", pyramid()},
        {{2026, 11, 26}, "07:09:10", "Tempo 5 km", kilometres(5, 262, -0.8)},
    };
    const std::vector<Session> newest = {
        {{2026, 12, 1}, "18:04:22", "Intervals: 10 x 400 m, the fastest yet", getting_faster()},
        {{2026, 12, 3}, "07:15:09", "Easy 5 km", kilometres(5, 305, 0.5)},
    };
    write_scenario(dir / "month.scenario", "A month of track sessions", month);
    write_scenario(dir / "newest.scenario", "The newest sessions, still on the stopwatch", newest);

    const Run runs[] = {
        {{2026, 11, 7},
         8 * 3600 + 15 * 60,
         12.0,
         300,
         "Saturday loop",
         "2026-11-07-loop.gpx",
         "gps"},
        {{2026, 11, 14}, 8 * 3600 + 2 * 60, 16.0, 318, "Long run", "2026-11-14-long.gpx", "gps"},
        {{2026, 11, 21},
         8 * 3600 + 30 * 60,
         10.0,
         282,
         "Hill tempo",
         "2026-11-21-tempo.gpx",
         "fit"},
        {{2026, 11, 28},
         8 * 3600 + 10 * 60,
         21.1,
         310,
         "Long run, half marathon",
         "2026-11-28-long.gpx",
         "gps"},
    };
    for (const Run& run : runs)
        write_run(dir / run.folder / run.file, run);
    return 0;
}
