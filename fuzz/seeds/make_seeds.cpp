// Writes the seed corpora of the fuzz targets: workout files, settings, registry and language
// files, templates, clip answers, memory images and watch frames, each made by the program's own
// writers or simulators where it has them, else block by block from the format tables.
//
//   kestrun-fuzz-seeds FOLDER    (writes FOLDER/<target>/<seed>)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clip_device.h"
#include "export/exported_workout.h"
#include "export/gpx_writer.h"
#include "export/kml_template.h"
#include "export/tcx_writer.h"
#include "platform/byte_order.h"
#include "platform/profile.h"
#include "platform/registry_store.h"
#include "platform/sim_clip_transport.h"
#include "scenario.h"
#include "seriallink/watch_commands.h"
#include "seriallink/watch_packet.h"
#include "settings/app_settings.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "settings/settings_store.h"
#include "stopwatch/hid_device.h"
#include "stopwatch/stopwatch_link.h"
#include "workout/file_writers.h"
#include "workout/stopwatch_session.h"
#include "workout/track_log_file.h"
#include "workout/workout_file.h"

namespace {

using namespace kestrun;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Output root for every seed. main sets it once from the second argument before any seed function
// runs, and save builds every path from it.
std::string g_out;

// Creates OUT/target as needed and writes the bytes there in binary under name, replacing any
// earlier file. The stream's state is not looked at afterwards.
void save(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(g_out + "/" + target);
    std::ofstream out(g_out + "/" + target + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Reads a whole file into bytes. A file that cannot be opened gives an empty vector, which
// language_seeds uses to skip files that are absent.
Bytes load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Splices n raw bytes from a pointer onto the end. The hand-built file images below use it to join
// blocks and records.
void append(Bytes& to, const uint8_t* bytes, std::size_t n) {
    to.insert(to.end(), bytes, bytes + n);
}

// A small workout: three laps and four points.
void sample_workout(Workout& workout, TrackLog& track) {
    workout.summary.set_start(11, 2, 7, 8, 25, 50);
    workout.summary.set_lap_count(3);
    workout.summary.set_total_time(0, 12, 30);
    workout.summary.set_total_distance(3000);
    // Three laps whose third split field is 10, 11 and 12 and whose heart rates are 150 to 152, so
    // no two lap records are alike.
    for (int i = 0; i < 3; ++i) {
        LapRecord lap;
        lap.set_split(0, 4, static_cast<uint8_t>(10 + i), 0x25);
        lap.set_distance(1000);
        lap.set_avg_heart_rate(static_cast<uint8_t>(150 + i));
        workout.add_lap(lap);
    }
    // Each point steps longitude by 40 and latitude by 15, with seconds 50 to 53. For example,
    // point 2 has longitude 85400080, latitude 473700030 and seconds 52.
    for (int i = 0; i < 4; ++i) {
        TrackPoint p;
        p.set_satellites(7);
        p.set_datetime(11, 2, 7, 7, 25, static_cast<uint8_t>(50 + i));
        p.set_longitude(85400000 + i * 40);
        p.set_latitude(473700000 + i * 15);
        p.set_altitude(410);
        p.set_speed(1200);
        p.set_heart_rate(140);
        track.add(p);
    }
}

// Header text of an older version: the text, its seven trailing bytes, zeros to 48.
Bytes old_header(const std::string& text) {
    // Zero-filled block of kHeaderSize bytes with the text and its seven bytes copied over the
    // start. The text plus seven bytes must therefore fit in kHeaderSize.
    Bytes header(kHeaderSize, 0);
    const std::string full = text + "\x0D\x0A\x1A\xAA\x55\x01\x01";
    std::copy(full.begin(), full.end(), header.begin());
    return header;
}

// Offset 0 holds the block's own size and offset 4 holds 64, both as u32 little-endian. The
// firmware text starts at offset 8 and the name at offset 16, so firmware may take at most eight
// bytes before it reaches the name.
Bytes short_name_block(const std::string& firmware, const std::string& name) {
    Bytes block(kShortNameBlockSize, 0);
    write_u32_le(block.data(), kShortNameBlockSize);
    write_u32_le(block.data() + 4, 64);
    std::copy(firmware.begin(), firmware.end(), block.begin() + 8);
    std::copy(name.begin(), name.end(), block.begin() + 16);
    return block;
}

// Offset 0 holds the point count as u32 LE. When marked_laps is 0 or more, "LAP" goes at offsets 4
// to 6 and the count as u16 LE at offset 8. With the default -1, count_block(4) is 04 00 00 00
// followed by zeros.
Bytes count_block(uint32_t points, int marked_laps = -1) {
    Bytes block(kCountBlockSize, 0);
    write_u32_le(block.data(), points);
    if (marked_laps >= 0) {
        block[4] = 'L', block[5] = 'A', block[6] = 'P';
        write_u16_le(block.data() + 8, static_cast<uint16_t>(marked_laps));
    }
    return block;
}

// The summary record, then each lap record in order, each at its fixed kSize with nothing between
// them.
void append_summary_and_laps(Bytes& file, const Workout& workout) {
    append(file, workout.summary.bytes.data(), SessionSummary::kSize);
    for (const LapRecord& lap : workout.laps())
        append(file, lap.bytes.data(), LapRecord::kSize);
}

// Pads each point to kPointSlotSize with 0xAA filler, so points sit in fixed-size slots.
void append_points(Bytes& file, const TrackLog& track) {
    for (const TrackPoint& p : track.points()) {
        append(file, p.bytes.data(), TrackPoint::kSize);
        file.insert(file.end(), kPointSlotSize - TrackPoint::kSize, 0xAA);
    }
}

// Writes the current formats through the program's writers into the work folder and copies their
// bytes into the corpus. The older versions are assembled from the block helpers above.
void workout_seeds(const std::string& work) {
    Workout workout;
    TrackLog track;
    sample_workout(workout, track);
    const std::string target = "workout_files";

    // The current formats, by their writers.
    write_track_log_v23_to(work + "/v23.tkl", workout, track, "Morning run \xC3\xA9t\xC3\xA9", 1.0);
    // If a writer fails, load gives an empty vector and the seed is saved empty.
    save(target, "track_log_v23.tkl", load(work + "/v23.tkl"));
    write_track_only_v30_to(work + "/v30.tkl", track, "Track only");
    save(target, "track_log_v30.tkl", load(work + "/v30.tkl"));
    write_lap_file_to(work + "/lap.ss", workout, "Intervals");
    save(target, "lap_file_v20.ss", load(work + "/lap.ss"));

    // A downloaded session: "PAT" marker, "LAP" count of 300 laps.
    LibraryPaths paths;
    // write_stopwatch_sessions writes into the library's workout folder, so the library is pointed
    // at the work folder and that folder is created first.
    paths.data_path = work;
    library_state().set_paths(paths);
    fs::create_directories(library_state().workout_folder());
    StopwatchSession session;
    session.start = {11, 2, 12, 8, 25, 50};
    // Lap values differ only in bits 16 to 23, which hold i % 60. For example, lap 61 gives 1 <<
    // 16 | 0x3045 = 0x00013045.
    for (int i = 1; i <= 300; ++i)
        session.laps.push_back(0x00000000u | (static_cast<uint32_t>(i % 60) << 16) | 0x3045);
    std::vector<std::string> saved;
    write_stopwatch_sessions({session}, saved);
    // saved lists the files written. Only the first is copied, and no seed is saved when the
    // writer wrote none.
    if (!saved.empty())
        save(target, "stopwatch_300_laps.tkl", load(saved.front()));

    // The versions that are only read, block by block.
    Bytes file = old_header("<< Watch Session Summary v1.0");
    append(file, count_block(4).data(), kCountBlockSize);
    append_points(file, track);
    save(target, "session_summary_v10.tkl", file);

    // v1.1 puts the summary and laps between the count block and the points.
    file = old_header("<< Watch Session Summary v1.1");
    append(file, count_block(4).data(), kCountBlockSize);
    append_summary_and_laps(file, workout);
    append_points(file, track);
    save(target, "session_summary_v11.tkl", file);

    // v2.0 has no summary or laps, while v2.1 and v2.2 have both. Only v2.2 carries firmware text
    // in its name block. The digit is appended to the file name, so v = 1 gives track_log_v21.tkl.
    const char* track_versions[] = {"2.0", "2.1", "2.2"};
    for (int v = 0; v < 3; ++v) {
        file = old_header(std::string("<< Watch Track Log File v") + track_versions[v]);
        Bytes name = short_name_block(v == 2 ? "1.00" : "", "Lauf \xE4");
        append(file, name.data(), name.size());
        append(file, count_block(4).data(), kCountBlockSize);
        if (v > 0)
            append_summary_and_laps(file, workout);
        append_points(file, track);
        save(target, std::string("track_log_v2") + char('0' + v) + ".tkl", file);
    }

    // The .ss form of v1.0 is just the header followed by the summary and laps, with no count
    // block or points.
    file = old_header("<< Watch Session Summary v1.0");
    append_summary_and_laps(file, workout);
    save(target, "session_summary_v10.ss", file);

    // The v1.0 lap file has the header, a name block with no firmware text, then the summary and
    // laps.
    file = old_header("<< Watch Lap File v1.0");
    Bytes name = short_name_block("", "Bahn");
    append(file, name.data(), name.size());
    append_summary_and_laps(file, workout);
    save(target, "lap_file_v10.ss", file);
}

// GPX and TCX documents as the program exports them, and a few small ones of other writers'
// habits (GPX 1.0, extensions of another namespace, a TCX without laps).
void workout_xml_seeds(const std::string& work) {
    Workout workout;
    TrackLog track;
    sample_workout(workout, track);
    // The name holds <, >, & and quotes, so the exported seeds carry the writers' escaping. The
    // offset of 3600 shifts the local times the writers put out.
    ExportedWorkout exported;
    exported.workout = &workout;
    exported.track = &track;
    exported.name = "Morning <run> & \"more\"";
    exported.activity = "Running";
    exported.time_zone_offset = 3600;
    write_workout_gpx(exported, work + "/export.gpx");
    save("workout_xml", "exported.gpx", load(work + "/export.gpx"));
    write_workout_tcx(exported, work + "/export.tcx");
    save("workout_xml", "exported.tcx", load(work + "/export.tcx"));

    // Covers two segments, a time with a fraction and an offset, a sat element, and a heart rate
    // inside an extension of another namespace.
    const std::string gpx10 =
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
        "<trk><name>Bahn</name><trkseg><trkpt lat=\"47.37\" lon=\"8.54\"><ele>410.5</ele>"
        "<time>2011-02-07T07:25:50Z</time><sat>7</sat></trkpt></trkseg><trkseg>"
        "<trkpt lat=\"47.38\" lon=\"8.55\"><time>2011-02-07T07:26:50.5+01:00</time>"
        "<extensions><x:TrackPointExtension xmlns:x=\"urn:other\"><x:hr>151</x:hr>"
        "</x:TrackPointExtension></extensions></trkpt></trkseg></trk></gpx>\n";
    save("workout_xml", "gpx10_two_segments.gpx", Bytes(gpx10.begin(), gpx10.end()));
    // A single lap with totals, calories and average heart rate, but no Track element.
    const std::string tcx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainingCenterDatabase "
        "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\"><Activities>"
        "<Activity Sport=\"Biking\"><Id>2011-02-07T07:25:50Z</Id><Lap "
        "StartTime=\"2011-02-07T07:25:50Z\"><TotalTimeSeconds>600.5</TotalTimeSeconds>"
        "<DistanceMeters>5000</DistanceMeters><Calories>120</Calories>"
        "<AverageHeartRateBpm><Value>140</Value></AverageHeartRateBpm></Lap></Activity>"
        "</Activities></TrainingCenterDatabase>\n";
    save("workout_xml", "tcx_lap_without_track.tcx", Bytes(tcx.begin(), tcx.end()));
}

void packet_command_seeds() {
    // Well-formed hex byte lists, one with mixed whitespace and line ends, then entries that are
    // not plain two-digit hex. They are saved as command_0 to command_7 in list order.
    const char* commands[] = {"64", "03 01", "03 02 40 06 28", "  64\t03\r\n0a",
                              "zz", "FF 1",  "0x1F",           "-5"};
    int i = 0;
    for (const char* command : commands) {
        const std::string text = command;
        save("packet_command", "command_" + std::to_string(i++), Bytes(text.begin(), text.end()));
    }
}

void settings_seeds(const std::string& work) {
    const std::string target = "profile";
    // The whole settings file as the program saves it.
    ::setenv("KESTRUN_PROGRAM_DIR", work.c_str(), 1);
    AppSettings settings;
    settings.current_user = "Anna";
    SaveSettings(settings);
    const Bytes saved = load(work + "/Watch.ini");
    save(target, "watch_saved.ini", saved);
    // When the saved file starts with FF FE, a second seed is saved with those two bytes cut off.
    if (saved.size() > 2 && saved[0] == 0xFF && saved[1] == 0xFE)
        save(target, "watch_utf16_no_mark.ini", Bytes(saved.begin() + 2, saved.end()));

    // Includes a quoted path with a space, a non-ASCII value in UTF-8 and an empty value.
    const std::vector<ProfileEntry> entries = {{"Current_User", "Anna"},
                                               {"DataPath", "\"/home/anna/Kestrun data\""},
                                               {"Units", "1"},
                                               {"Name", "J\xC3\xBCrgen"},
                                               {"Empty", ""}};
    const ProfileEncoding encodings[] = {ProfileEncoding::kUtf16Le, ProfileEncoding::kUtf8,
                                         ProfileEncoding::kUtf8Bom, ProfileEncoding::kCp1252};
    const char* names[] = {"utf16.ini", "utf8.ini", "utf8_mark.ini", "cp1252.ini"};
    // Each encoding gets its own file with the same entries, plus one key in a second section
    // written in the same encoding, so each seed holds two sections. The bound 4 matches the three
    // four-element arrays.
    for (int i = 0; i < 4; ++i) {
        const std::string path = work + "/" + names[i];
        write_profile_strings(path, "Dorivore Viri Zevuzer Settings", entries, encodings[i]);
        write_profile_string(path, "Anna", "LastLanguage", "Deutsch (German),de.ini", encodings[i]);
        save(target, names[i], load(path));
    }
}

void registry_seeds(const std::string& work) {
    const std::string path = work + "/registry.ini";
    ::setenv("KESTRUN_REGISTRY", path.c_str(), 1);
    RegKey velmora(RegistryRoot::kCurrentUser, kVelmoraKey);
    velmora.set_number("DebugLevel", 3);
    velmora.set_number("ForceCOM", 12345);
    velmora.set_text("DebugWnd", "10,20,400,300");
    RegKey(RegistryRoot::kUsers, kDefaultLanguageKey).set_text("DefaultLanguage", "fr.ini");
    RegKey(RegistryRoot::kLocalMachine, kGoogleEarthKey).set_text("AppPath", "/opt/google/earth");
    save("registry", "registry.ini", load(path));
}

void language_seeds(const std::string& source, const std::string& work) {
    // Copies the shipped translations from SOURCE/Lang. A file that is missing loads as empty and
    // is skipped.
    for (const char* name : {"de.ini", "fr.ini"}) {
        Bytes file = load(source + "/Lang/" + name);
        if (!file.empty())
            save("language", name, file);
    }
    // A small translation in UTF-16, signed by the program.
    const std::string path = work + "/xx.ini";
    write_profile_strings(path, "Watch",
                          {{"Language", "Testisch"},
                           {"English", "Testish"},
                           {"Code", "xx"},
                           {"Locale", "1031"},
                           {"QuickGuide", "Hilfe.htm"}},
                          ProfileEncoding::kUtf16Le);
    // The string section mixes a <LF> marker, printf-style %s and %d, an escaped %%, non-ASCII
    // text and an empty value.
    write_profile_strings(path, "String",
                          {{"0001", "Datei<LF>%s"},
                           {"0002",
                            "\xC3\x9C"
                            "bertragung %d%%"},
                           {"0003", ""},
                           {"0004", "Ende"}},
                          ProfileEncoding::kUtf16Le);
    // Signing comes after both sections are written, so it covers the finished file.
    sign_language_file(path);
    save("language", "utf16_signed.ini", load(path));
}

void template_seeds() {
    // The embedded KML template is saved only when the resource is found.
    if (auto text = template_resource(kKmlTemplateId))
        save("template_lines", "kml_template.txt", Bytes(text->begin(), text->end()));
    // CRLF line ends, a left-out block, two tag lines and a last line with no line end.
    const std::string small =
        "<kml>\r\n<!-- DO NOT GEN INTO ARRAY\r\nleft out\r\n-->\r\n<!-- tag1,filename -->\r\n"
        "<!-- tag1,LngLat -->\r\n</kml>\r\ntail without line end";
    save("template_lines", "small.txt", Bytes(small.begin(), small.end()));
}

clipsim::MemoryImage demo_image(const std::string& source) {
    // An unreadable scenario file gives empty text. Parse and build messages go into error and are
    // not looked at here.
    std::ifstream in(source + "/tools/clipsim/demo.scenario");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    const clipsim::Scenario scenario = clipsim::parse_scenario(text, error);
    return clipsim::build_image(scenario, error);
}

void memory_seeds(const std::string& source) {
    const clipsim::MemoryImage demo = demo_image(source);
    save("stopwatch_memory", "demo.bin", Bytes(demo.begin(), demo.end()));
    std::string error;
    // A second scenario with two sessions. The first uses slot, number and blocks options, a lap
    // count and raw lap-bytes; the second has a single lap.
    const clipsim::Scenario many = clipsim::parse_scenario(
        "id 01 02 03 04\nsession 2012-12-31 23:59:59 slot 98 number 99 blocks 3\nlaps 12 "
        "0:00:59.99\nlap-bytes 99 99 99 99\nsession 2013-01-01 00:00:00 slot 0\nlap 23:59:59.99\n",
        error);
    const clipsim::MemoryImage image = clipsim::build_image(many, error);
    save("stopwatch_memory", "chains_and_bad_lap.bin", Bytes(image.begin(), image.end()));
    // The demo image with one extra byte appended after it.
    Bytes failing(demo.begin(), demo.end());
    failing.push_back(3);  // the third read fails
    save("stopwatch_memory", "demo_third_read_fails.bin", failing);
}

// A request report as the link sends it: report id, sequence, length, payload, checksum.
Bytes request_report(const Bytes& payload) {
    // report[0] stays zero. The payload starts at offset 3 and the checksum follows it, so the
    // five-byte read request fills bytes 3 to 7 and puts the checksum at byte 8. The payload plus
    // four bytes must fit in kSimClipReportLength.
    Bytes report(kSimClipReportLength, 0);
    report[1] = 1;
    report[2] = static_cast<uint8_t>(payload.size());
    std::copy(payload.begin(), payload.end(), report.begin() + 3);
    report[payload.size() + 3] = report_checksum(report, payload.size());
    return report;
}

// The clip's answers to the link's requests, as the simulated clip gives them.
void hid_seeds(const std::string& source) {
    // The same demo image serves every case.
    const clipsim::MemoryImage demo = demo_image(source);
    struct Case {
        const char* name;
        uint8_t control;
        Bytes request;
        std::vector<clipsim::Fault> faults;
    };
    // The one read request shared by the six memory-read cases.
    const Bytes read = {kCommandClip, 0x02, 0x40, 0x06, 40};
    const Case cases[] = {
        {"handshake", 0x00, {kCommandHandshake}, {}},
        {"segment_address", 0x01, {kCommandClip, 0x01}, {}},
        {"memory_read", 0x02, read, {}},
        {"memory_read_logged_overlapped", 0x1A, read, {}},
        {"memory_read_repeated", 0x02, read, {{clipsim::FaultKind::kRepeat, 2}}},
        {"memory_read_bad_checksum", 0x22, read, {{clipsim::FaultKind::kChecksum, 1}}},
        {"memory_read_short", 0x02, read, {{clipsim::FaultKind::kShort, 1}}},
        {"memory_read_long", 0x02, read, {{clipsim::FaultKind::kLong, 1}}},
    };
    for (const Case& c : cases) {
        // A fresh ClipDevice for each case, so each fault list starts from its first request.
        clipsim::ClipDevice clip(demo, c.faults);
        const Bytes request = request_report(c.request);
        // Each seed is the control byte, then the clip's answers to the same request sent twice,
        // each answer preceded by its length.
        Bytes seed = {c.control};
        for (int i = 0; i < 2; ++i) {
            const clipsim::ClipAction action = clip.receive(request);
            // The cast keeps only the low eight bits of the answer's size.
            seed.push_back(static_cast<uint8_t>(action.answer.size()));
            append(seed, action.answer.data(), action.answer.size());
        }
        save("hid_reports", c.name, seed);
    }
}

void serial_seeds() {
    const Bytes version = {kReplyVersion, '1', '.', '0', '0', 0};
    const Bytes status = {kReplyStatus, 0x00, 0x01, 0x00, 0x00};
    // The seed starts with a 0 byte, and the two frames from build_frame follow it.
    Bytes stream = {0};
    for (const Bytes& payload : {version, status}) {
        const Bytes frame = build_frame(payload);
        append(stream, frame.data(), frame.size());
    }
    save("serial_receive", "version_and_status", stream);

    Bytes pieces = {3, 0x11, 0xA0};  // stray bytes, then a frame fed three bytes at a time
    const Bytes frame = build_frame(version);
    append(pieces, frame.data(), frame.size());
    save("serial_receive", "garbage_then_version_in_pieces", pieces);

    Bytes longest = {0};
    // A payload of kMaxPayload bytes: the status reply code, then 0x5A filler. This gives the
    // largest frame the receiver is seeded with.
    Bytes payload(kMaxPayload, 0x5A);
    payload[0] = kReplyStatus;
    const Bytes big = build_frame(payload);
    append(longest, big.data(), big.size());
    save("serial_receive", "longest_frame", longest);
}

}  // namespace

int main(int argc, char** argv) {
    // Needs exactly two arguments. It exits with 2 on a wrong count and with 1 when no temporary
    // work folder can be made.
    if (argc != 3) {
        std::fprintf(stderr, "usage: kestrun-fuzz-seeds SOURCE_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const std::string source = argv[1];
    g_out = argv[2];
    // mkdtemp replaces the XXXXXX in this writable array in place with the name it created.
    char pattern[] = "/tmp/kestrun-seeds-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    const std::string work = pattern;
    // Environment variables and library paths set by an earlier step stay in effect for the steps
    // after it.
    workout_seeds(work);
    settings_seeds(work);
    registry_seeds(work);
    language_seeds(source, work);
    template_seeds();
    memory_seeds(source);
    hid_seeds(source);
    serial_seeds();
    workout_xml_seeds(work);
    packet_command_seeds();
    // Removes the work folder and ignores any error. The seeds under OUT are kept.
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}
