/*
 * Reads and writes track log files. A file holds a header, a name block, and a count block with
 * the point count and an optional "LAP" lap count. Versions that have one then hold a session
 * summary and lap records, and every file ends with each point's bytes padded to a fixed slot.
 * Every writer builds the fixed blocks in memory, streams them with the records through an
 * AtomicFileWriter, and commits only at the end. The library writers place files in year and month
 * folders below the workout folder from library_state; stopwatch sessions become files with laps
 * and no points.
 */
#include "workout/track_log_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "platform/debug_print.h"
#include "platform/text_encoding.h"
#include "settings/library_state.h"
#include "workout/file_writers.h"
#include "workout/record_io.h"
#include "workout/stored_datetime.h"
#include "workout/value_rules.h"

namespace kestrun {

namespace {

// Written after each point's bytes to fill its slot; the reader skips kPointSlotSize minus
// TrackPoint::kSize bytes there.
constexpr uint8_t kPointPadding[7] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};

void fill_header(uint8_t* header, std::string_view text, std::string_view trailer,
                 const HeaderShiftBytes& shift) {
    // The text is copied at offset 0. Either the trailer follows it, or with a shift the 16 marker
    // bytes go at offset 32; every other byte stays zero.
    std::memset(header, 0, kHeaderSize);
    std::memcpy(header, text.data(), text.size());
    if (shift.present) {
        // A marked header keeps zeros up to the marker, as the stopwatch files have it.
        std::memcpy(header + 32, shift.bytes, 16);
    } else {
        std::memcpy(header + text.size(), trailer.data(), trailer.size());
    }
}

// The count block; the "LAP" marker carries the lap count whenever the summary's 8-bit count
// would not read the list back whole.
bool fill_count_block(uint8_t* block, std::size_t points, std::size_t laps, bool lap_marker) {
    std::memset(block, 0, kCountBlockSize);
    // A count that overflows its field, as 70000 laps would the 16-bit one, fails the write
    // instead of being truncated.
    if (points > UINT32_MAX || laps > UINT16_MAX)
        return false;
    write_u32_le(block, static_cast<uint32_t>(points));
    if (lap_marker) {
        // The four bytes include the terminating zero, which the reader also compares; the lap
        // count follows at offset 8, little-endian.
        std::memcpy(block + 4, "LAP", 4);
        write_u16_le(block + 8, static_cast<uint16_t>(laps));
    }
    return true;
}

bool write_points(AtomicFileWriter& out, const TrackLog& track) {
    for (const TrackPoint& point : track.points()) {
        out.write(point.bytes.data(), TrackPoint::kSize);
        if (!out.write(kPointPadding, sizeof kPointPadding))
            return false;
    }
    return true;
}

uint8_t from_bcd(uint8_t value) {
    // Two decimal digits are packed one per nibble, so 0x59 gives 5 * 10 + 9 = 59.
    return static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0F));
}

LapRecord lap_from_session(uint32_t value) {
    LapRecord lap;
    // The top three bytes are BCD split fields and the low byte is taken as is, so 0x01234507
    // becomes 1, 23, 45 and 7.
    lap.set_split(from_bcd(static_cast<uint8_t>(value >> 24)),
                  from_bcd(static_cast<uint8_t>(value >> 16)),
                  from_bcd(static_cast<uint8_t>(value >> 8)), static_cast<uint8_t>(value));
    return lap;
}

// Writes one stopwatch session file to `path` with `name`.
int write_session_file(const std::string& path, const StopwatchSession& session,
                       const std::string& name) {
    uint8_t header[kHeaderSize] = {};
    // Built by hand rather than with fill_header: the v2.3 text, then the marker at offset 32,
    // with zeros between.
    std::memcpy(header, kTrackLogV23Text.data(), kTrackLogV23Text.size());
    std::memcpy(header + 32, "PAT", 4);
    std::memset(header + 36, 0xFF, 12);  // both shift times invalid

    uint8_t name_block[kLongNameBlockSize];
    build_long_name_block(name_block, format_firmware_version(1.0), name);

    uint8_t count_block[kCountBlockSize];
    // No points and always the lap marker, so the count block holds the full lap count even where
    // the summary's 8-bit count wraps.
    if (!fill_count_block(count_block, 0, session.laps.size(), true))
        return kWriteFailed;

    SessionSummary summary;
    const auto& s = session.start;
    summary.set_start(s[0], s[1], s[2], s[3], s[4], s[5]);
    // Only the low 8 bits fit, so 300 laps store 44.
    summary.set_lap_count(static_cast<uint8_t>(session.laps.size() % 256));

    AtomicFileWriter out;
    if (!out.open(path))
        return kWriteFailed;
    out.write(header, sizeof header);
    out.write(name_block, sizeof name_block);
    out.write(count_block, sizeof count_block);
    out.write(summary.bytes.data(), SessionSummary::kSize);
    for (uint32_t value : session.laps)
        out.write(lap_from_session(value).bytes.data(), LapRecord::kSize);
    return out.commit() ? kWriteOk : kWriteFailed;
}

// The laps a session would be written with equal the laps of the file already there.
bool same_laps(const StopwatchSession& session, const Workout& existing) {
    if (existing.lap_count_in_list() != session.laps.size())
        return false;
    for (std::size_t i = 0; i < session.laps.size(); ++i) {
        if (!(existing.lap(i) == lap_from_session(session.laps[i])))
            return false;
    }
    return true;
}

}  // namespace

bool ensure_subfolder(const std::string& base, const std::string& name) {
    if (!is_directory(base))
        return false;
    std::string path = base + "/" + name;
    if (is_directory(path))
        return true;
    // A failed mkdir still counts when the folder exists afterwards, as when it was made in the
    // meantime.
    return ::mkdir(path.c_str(), 0777) == 0 || is_directory(path);
}

int prepare_workout_path(const std::string& workout_folder, const std::string& file_name,
                         std::string& full_path, int year_failure, int month_failure) {
    // The first four characters name the year folder and the next two the month folder. It returns
    // the caller's code for whichever level fails, or 0 with full_path set.
    std::string year = file_name.substr(0, 4);
    std::string month = file_name.substr(4, 2);
    if (!ensure_subfolder(workout_folder, year))
        return year_failure;
    std::string year_folder = workout_folder + "/" + year;
    if (!ensure_subfolder(year_folder, month))
        return month_failure;
    full_path = year_folder + "/" + month + "/" + file_name;
    return 0;
}

int read_track_log(const std::string& path, TrackLog* track, Workout* workout,
                   HeaderTimeShift* time_shift, std::string* name, double* firmware_version) {
    // Every given output is cleared before any check, so a failed read never leaves a previous
    // file's data behind.
    if (firmware_version)
        *firmware_version = 0.0;
    if (track)
        track->clear();
    if (workout)
        workout->clear();
    if (!track || !workout || !time_shift || !name || path.empty())
        return kReadBadArguments;
    name->clear();
    *time_shift = HeaderTimeShift{};

    int kind = 0;
    int version = 0;
    if (detect_workout_file(path, kind, version) < 0)
        return kReadBadArguments;

    RecordReader in;
    if (!in.open(path))
        return kReadCannotOpen;

    uint8_t header[kHeaderSize];
    if (!in.read(header, sizeof header))
        return kReadTooShort;

    if (version_has_name_block(kind, version)) {
        uint8_t block[kLongNameBlockSize] = {};
        std::size_t size = name_block_size(kind, version);
        if (!in.read(block, size))
            return kReadTooShort;
        if (version_has_firmware(kind, version) && firmware_version)
            *firmware_version = parse_firmware_version(block);
        *name = parse_name(block, size, version_has_utf16_name(kind, version));
    }

    *time_shift = parse_header_time_shift(header);

    uint8_t count_block[kCountBlockSize];
    if (!in.read(count_block, sizeof count_block))
        return kReadTooShort;
    uint32_t point_count = read_u32_le(count_block);
    // The point count is little-endian; the marker is checked before the summary is read because
    // it decides where the lap count comes from.
    bool lap_marker = std::memcmp(count_block + 4, "LAP", 4) == 0;

    // A version without a summary leaves none behind from an earlier read.
    workout->summary = SessionSummary{};
    if (version_has_summary(kind, version)) {
        if (!in.read(workout->summary.bytes.data(), SessionSummary::kSize))
            return kReadTooShort;
        std::size_t lap_count =
            lap_marker ? read_u16_le(count_block + 8) : workout->summary.lap_count();
        workout->reserve_laps(std::min<uint64_t>(lap_count, in.remaining() / LapRecord::kSize));
        for (std::size_t i = 0; i < lap_count; ++i) {
            LapRecord lap;
            // A short lap record ends the read with the earlier laps kept.
            if (!in.read(lap.bytes.data(), LapRecord::kSize))
                return kReadTruncated;
            workout->add_lap(lap);
        }
    }

    // The count is the file's word, not ours: never reserve more than the bytes can hold.
    track->reserve(std::min<uint64_t>(point_count, in.remaining() / kPointSlotSize + 1));
    // The last slot may lack its padding, so a failed skip is tolerated only after the final
    // point; the +1 in the reservation above matches. Three points ending right after the third
    // point's bytes read as kReadOk.
    for (uint32_t i = 0; i < point_count; ++i) {
        TrackPoint point;
        if (!in.read(point.bytes.data(), TrackPoint::kSize))
            return kReadTruncated;
        track->add(point);
        if (!in.skip(kPointSlotSize - TrackPoint::kSize) && i + 1 < point_count)
            return kReadTruncated;
    }
    return kReadOk;
}

namespace {

// Header, name block and count block, then the summary and laps when there is a workout, then the
// points; committed only when every byte is written.
int write_track_file(const std::string& path, const uint8_t* header, const uint8_t* name_block,
                     const uint8_t* count_block, const Workout* workout, const TrackLog& track) {
    AtomicFileWriter out;
    if (!out.open(path))
        return kWriteFailed;
    out.write(header, kHeaderSize);
    out.write(name_block, kLongNameBlockSize);
    out.write(count_block, kCountBlockSize);
    // The form without a workout writes no summary or laps, so the points follow the count block
    // directly.
    if (workout) {
        out.write(workout->summary.bytes.data(), SessionSummary::kSize);
        for (const LapRecord& lap : workout->laps())
            out.write(lap.bytes.data(), LapRecord::kSize);
    }
    write_points(out, track);
    return out.commit() ? kWriteOk : kWriteFailed;
}

// The path of a new track log in the workout folder, named by `bare_name` once the track is
// known to have points, with its year and month folders made.
int library_target(const TrackLog& track, const std::function<std::string()>& bare_name,
                   std::string& bare, std::string& path) {
    // The folder is checked before the track, and bare_name is called only after both checks pass,
    // since a name may need the first point.
    std::string folder = library_state().workout_folder();
    if (!is_directory(folder))
        return kWriteNoFolder;
    if (track.empty())
        return kWriteEmptyTrack;
    bare = bare_name();
    return prepare_workout_path(folder, bare, path);
}

}  // namespace

int write_track_log_v23_to(const std::string& path, const Workout& workout, const TrackLog& track,
                           const std::string& name, double firmware_version,
                           const HeaderShiftBytes& shift) {
    uint8_t header[kHeaderSize];
    // The trailer bytes follow the text unless `shift` is present.
    fill_header(header, kTrackLogV23Text, std::string_view("\x0D\x0A\x1A\xAA\x55\x01\x01", 7),
                shift);
    uint8_t name_block[kLongNameBlockSize];
    build_long_name_block(name_block, format_firmware_version(firmware_version), name);
    uint8_t count_block[kCountBlockSize];
    std::size_t laps = workout.lap_count_in_list();
    // The marker is set only when the list and the summary disagree: 300 laps against a summary
    // count of 44 get it, while 12 against 12 do not.
    if (!fill_count_block(count_block, track.size(), laps, laps != workout.summary.lap_count()))
        return kWriteFailed;
    return write_track_file(path, header, name_block, count_block, &workout, track);
}

int write_track_only_v30_to(const std::string& path, const TrackLog& track, const std::string& name,
                            const HeaderShiftBytes& shift) {
    uint8_t header[kHeaderSize];
    fill_header(header, kTrackLogV30Text, std::string_view("\x0A\x1A\xAA\x55\x01\x01", 6), shift);
    uint8_t name_block[kLongNameBlockSize];
    build_long_name_block(name_block, {}, name);
    uint8_t count_block[kCountBlockSize];
    // No summary and no laps: an empty firmware field, a lap count of zero with no marker, and a
    // null workout passed to write_track_file.
    if (!fill_count_block(count_block, track.size(), 0, false))
        return kWriteFailed;
    return write_track_file(path, header, name_block, count_block, nullptr, track);
}

int write_track_log(const Workout& workout, const TrackLog& track, const std::string& name,
                    double firmware_version, std::string& file_name) {
    std::string bare;
    std::string path;
    // The name comes from the summary's start time, with the tkl extension.
    auto named = [&] { return start_file_name(summary_start(workout.summary), "tkl"); };
    if (int result = library_target(track, named, bare, path); result != 0)
        return result;
    int result = write_track_log_v23_to(path, workout, track, name, firmware_version);
    if (result == kWriteOk)
        file_name = bare;
    return result;
}

int write_track_only_log(const TrackLog& track, const std::string& name, int32_t time_zone_offset,
                         std::string* file_name) {
    // Named after the first point's local time, so the name and the folders follow the user's
    // calendar; a point without a valid time gives its stored fields.
    auto named = [&] {
        // Reached only after library_target has rejected an empty track.
        const TrackPoint& first = track.at(0);
        StoredDateTime when{first.year(), first.month(),  first.day(),
                            first.hour(), first.minute(), first.second()};
        if (has_valid_datetime(first)) {
            // A time that cannot be shifted keeps its stored fields.
            if (auto local = shift_datetime(when, time_zone_offset))
                when = *local;
        }
        return start_file_name(when, "tkl");
    };
    std::string bare;
    std::string path;
    if (int result = library_target(track, named, bare, path); result != 0)
        return result;
    int result = write_track_only_v30_to(path, track, name);
    if (result == kWriteOk && file_name)
        *file_name = bare;
    return result;
}

int write_stopwatch_sessions(const std::vector<StopwatchSession>& sessions,
                             std::vector<std::string>& saved_paths) {
    saved_paths.clear();
    int result = kWriteOk;
    for (const StopwatchSession& session : sessions) {
        // The folder is read and checked again for each session, so losing it mid-loop stops the
        // loop with the earlier paths listed.
        std::string folder = library_state().workout_folder();
        if (!is_directory(folder))
            return kWriteNoFolder;
        const auto& s = session.start;
        char bare[64];
        // The year is s[0] + 2000, followed by month, day, hour, minute and second in two digits
        // each, then the tkl extension.
        std::snprintf(bare, sizeof bare, "%d%02d%02d%02d%02d%02d.tkl", s[0] + 2000, s[1], s[2],
                      s[3], s[4], s[5]);
        std::string path;
        // A year or month folder that cannot be made stops the whole loop.
        if (int prepared = prepare_workout_path(folder, bare, path); prepared != 0)
            return prepared;

        // A session downloaded again keeps the name the user gave its file; when its laps are
        // the file's laps, the file is left as it is.
        std::string name;
        bool exists = file_exists(path);
        DebugPrint("%s -> %s", bare, exists ? "file exist" : "save");
        if (exists) {
            TrackLog points;
            Workout existing;
            HeaderTimeShift shift;
            // The file is kept untouched and listed only when it has no points and its laps equal
            // the session's; otherwise it is rewritten under the name read from it.
            if (read_track_log(path, &points, &existing, &shift, &name) == kReadOk &&
                points.empty() && same_laps(session, existing)) {
                saved_paths.push_back(path);
                continue;
            }
        }
        if (write_session_file(path, session, name) == kWriteOk) {
            saved_paths.push_back(path);
        } else {
            // A failed file does not stop the sessions after it.
            result = kWriteFailed;
        }
    }
    return result;
}

int write_stopwatch_sessions(std::vector<std::string>& saved_paths) {
    return write_stopwatch_sessions(session_table().snapshot(), saved_paths);
}

int is_lap_marked_file(const std::string& path) {
    if (path.empty())
        return -1;
    if (file_extension(path) != "tkl")
        return -2;
    RecordReader in;
    if (!in.open(path))
        return -3;
    uint8_t marker[4] = {};
    // The marker lies past the header, the long name block and the 4-byte point count; a file too
    // short to reach it reads as not marked.
    constexpr std::size_t kMarkerOffset = kHeaderSize + kLongNameBlockSize + 4;
    if (!in.skip(kMarkerOffset) || !in.read(marker, sizeof marker))
        return 99;
    return std::memcmp(marker, "LAP", 4) == 0 ? 0 : 99;
}

int rewrite_name(const std::string& path, const std::string& name) {
    if (path.empty())
        return -1;
    RecordReader in;
    if (!in.open(path))
        return -2;
    uint8_t head[kHeaderSize + kLongNameBlockSize];
    if (!in.read(head, sizeof head))
        return -2;  // too short to hold a name: nothing is written
    // The name area starts 16 bytes into the long name block and spans 128 bytes. It is zeroed
    // first so a shorter name leaves no tail of the old one.
    uint8_t* area = head + kHeaderSize + 16;
    std::memset(area, 0, 128);
    utf8_to_utf16le_bytes(name, area, kMaxNameUnits);

    // The whole file is copied with the new name and renamed over the old one, so a failure
    // never leaves half a name.
    AtomicFileWriter out;
    if (!out.open(path))
        return -3;
    out.write(head, sizeof head);
    uint8_t chunk[65536];
    // The rest of the file is copied in 64 KiB chunks. read_up_to gives 0 at the end or on
    // failure, and failed() tells the two apart, returning before commit so the target stays as it
    // was.
    while (std::size_t n = in.read_up_to(chunk, sizeof chunk))
        out.write(chunk, n);
    if (in.failed())
        return -2;
    return out.commit() ? 0 : -3;
}

}  // namespace kestrun
