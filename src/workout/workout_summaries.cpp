/*
 * Builds a WorkoutSummary for each workout file in a folder of year folders, holding files or
 * month folders. Summaries come from a SummaryCache keyed by each file's relative path and stamp.
 * Files the cache lacks are parsed from their first bytes during a walk on up to two threads and
 * collected as misses. The misses are then settled on the calling thread: the track is read when
 * the start bytes hold no time, and the file name supplies a missing start. Each miss is put into
 * the cache before it is saved. read_library_summaries gathers one activity or all of them and
 * sorts them by start, activity and file name.
 */
#include "workout/workout_summaries.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <thread>
#include <tuple>

#include "platform/byte_order.h"
#include "platform/folder_files.h"
#include "platform/temporary_files.h"
#include "platform/text_encoding.h"
#include "workout/library.h"
#include "workout/local_time.h"
#include "workout/session_file.h"
#include "workout/summary_cache.h"
#include "workout/track_log_file.h"
#include "workout/value_rules.h"
#include "workout/workout_file.h"
#include "workout/statistics.h"

namespace kestrun {
namespace {

bool valid(const StoredDateTime& t) {
    return is_valid_datetime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// The start a workout file is named after: "YYYYMMDDhhmmss" before the extension.
bool start_from_file_name(std::string_view file_name, StoredDateTime& out) {
    // Fourteen digits must be there; only the first 14 characters are read.
    if (file_name.size() < 14)
        return false;
    int fields[6] = {};
    const int widths[6] = {4, 2, 2, 2, 2, 2};
    std::size_t at = 0;
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < widths[f]; ++i, ++at) {
            char c = file_name[at];
            if (c < '0' || c > '9')
                return false;
            // "20110207082550.tkl" gives the fields 2011, 2, 7, 8, 25 and 50.
            fields[f] = fields[f] * 10 + (c - '0');
        }
    }
    // After subtracting 2000 the year must fit in a byte, so only 2000 to 2255 pass.
    if (fields[0] < 2000 || fields[0] > 2255)
        return false;
    out = {static_cast<uint8_t>(fields[0] - 2000), static_cast<uint8_t>(fields[1]),
           static_cast<uint8_t>(fields[2]),        static_cast<uint8_t>(fields[3]),
           static_cast<uint8_t>(fields[4]),        static_cast<uint8_t>(fields[5])};
    return valid(out);
}

void take_summary(const uint8_t* bytes, const uint8_t* header, WorkoutSummary& out) {
    SessionSummary summary;
    std::memcpy(summary.bytes.data(), bytes, SessionSummary::kSize);
    // 1 h 2 min 3 s gives 3723 seconds.
    out.total_seconds =
        summary.total_hours() * 3600u + summary.total_minutes() * 60u + summary.total_seconds();
    out.total_distance = summary.total_distance();
    // Session files pass no header and get a default HeaderTimeShift.
    HeaderTimeShift shift = header ? parse_header_time_shift(header) : HeaderTimeShift{};
    StoredDateTime start = effective_start_time(summary, shift);
    // The start is only ever set here, never cleared, so an invalid start leaves the summary as it
    // was.
    if (valid(start)) {
        out.local_start = start;
        out.start_valid = true;
    }
}

bool parse_track_log_start(const uint8_t* bytes, std::size_t size, WorkoutSummary& out,
                           bool& needs_track) {
    int kind = 0;
    int version = 0;
    detect_header(bytes, kind, version);
    std::size_t at = kHeaderSize;
    // The blocks follow the same order as in read_track_steps: header, name block, count block,
    // summary.
    if (version_has_name_block(kind, version)) {
        std::size_t block = name_block_size(kind, version);
        if (size < at + block)
            return false;
        out.name = parse_name(bytes + at, block, version_has_utf16_name(kind, version));
        at += block;
    }
    if (size < at + kCountBlockSize)
        return false;
    out.point_count = read_u32_le(bytes + at);
    at += kCountBlockSize;
    if (!version_has_summary(kind, version)) {
        // With no summary, a track that has points is read later for its time, distance and start.
        needs_track = out.point_count > 0;
        return true;
    }
    if (size < at + SessionSummary::kSize)
        return false;
    // The lap count is the word at offset 8 of the count block just passed.
    const uint16_t lap_count = read_u16_le(bytes + at - kCountBlockSize + 8);
    take_summary(bytes + at, bytes, out);
    // A stopwatch session's summary holds no time: its laps do.
    needs_track = out.total_seconds == 0 && lap_count > 0;
    return true;
}

bool parse_session_start(const uint8_t* bytes, std::size_t size, WorkoutSummary& out) {
    std::size_t length = 0;
    while (length < kHeaderSize && bytes[length] != 0)
        ++length;
    std::string_view text(reinterpret_cast<const char*>(bytes), length);
    std::size_t block = 0;
    bool utf16 = false;
    // A session summary v1.0 has no name block, a lap file v1.0 a short single-byte one, and a lap
    // file v2.0 a long UTF-16 one.
    if (text.find(kSessionSummaryV10) != std::string_view::npos) {
        block = 0;
    } else if (text.find(kLapFileV10) != std::string_view::npos) {
        block = kShortNameBlockSize;
    } else if (text.find(kLapFileV20Text) != std::string_view::npos) {
        block = kLongNameBlockSize;
        utf16 = true;
    } else {
        return false;
    }
    // The name block and the whole summary must be among the bytes read.
    if (size < kHeaderSize + block + SessionSummary::kSize)
        return false;
    if (block)
        out.name = parse_name(bytes + kHeaderSize, block, utf16);
    take_summary(bytes + kHeaderSize + block, nullptr, out);
    return true;
}

// A file whose summary has no time: a track log without a summary takes the last point's time
// minus the first's, the summed step distances and the first point's local time as the start; a
// downloaded stopwatch session (a summary of zeros and its laps) takes the cumulative time of its
// last lap, as its lap summary shows it.
void take_track(const std::string& path, int32_t time_zone_offset, WorkoutSummary& out) {
    TrackLog track;
    Workout workout;
    HeaderTimeShift shift;
    std::string name;
    // A track that cannot be read leaves the summary as parsed.
    if (read_track_log(path, &track, &workout, &shift, &name) < 0)
        return;
    if (out.total_seconds == 0 && !workout.laps().empty())
        out.total_seconds = lap_cumulative(workout.laps().back()) / 100;
    if (track.empty())
        return;
    const TrackPoint& first = track.points().front();
    const TrackPoint& last = track.points().back();
    // Both end points need valid times. A negative span counts as zero.
    if (out.total_seconds == 0 && has_valid_datetime(first) && has_valid_datetime(last)) {
        int64_t span =
            seconds_since_2000(point_datetime(last)) - seconds_since_2000(point_datetime(first));
        out.total_seconds = span > 0 ? static_cast<uint32_t>(span) : 0;
    }
    if (out.total_distance == 0) {
        uint64_t distance = 0;
        for (const TrackPoint& point : track.points())
            distance += point.step_distance();
        out.total_distance = distance;
    }
    // A start from the summary wins over the first point's local time.
    if (out.start_valid)
        return;
    if (auto start = point_local_datetime(first, time_zone_offset)) {
        out.local_start = *start;
        out.start_valid = true;
    }
}

// A file the cache did not know: settled after the walk, on one thread, because reading a
// track sets process-wide state.
struct Miss {
    // The cache key, such as "2011/02/20110207082550.tkl", and the stamp it is stored under.
    std::string relative;
    FileStamp stamp;
    WorkoutSummary summary;  // file_type -1: not a workout
    bool needs_track = false;
};

// One thread's share of a walk over a workout folder.
struct Walk {
    // Both threads share the activity and cache read-only. The vectors below belong to one thread.
    const std::string& activity;
    const SummaryCache& cache;
    std::vector<WorkoutSummary> out;
    std::vector<Miss> misses;
    std::string relative;  // reused for every file: no allocation per lookup
};

void read_file(const OpenFolder& folder, const std::string& folder_path,
               const std::string& relative_folder, const FolderEntry& entry, Walk& walk) {
    if (entry.is_folder || is_temporary_file_name(entry.name))
        return;
    // Only track log and session file extensions are read.
    int type = workout_file_type(entry.name);
    if (type != kFileTypeTkl && type != kFileTypeSs)
        return;
    // Without a cache there is nothing to compare a stamp with: the listing tells regular files.
    FileStamp stamp;
    // With a cache, a file whose stamp cannot be read is skipped. Without one, only regular files
    // are taken.
    if (walk.cache.enabled() ? !folder.stamp(entry.name, stamp) : !entry.is_regular)
        return;
    std::string& relative = walk.relative;
    relative.assign(relative_folder).append("/").append(entry.name);
    WorkoutSummary summary;
    if (const WorkoutSummary* cached = walk.cache.find(relative, stamp)) {
        // A non-workout in the cache is skipped without opening the file.
        if (cached->file_type < 0)
            return;  // known not to be a workout
        summary = *cached;
    } else {
        Miss miss{relative, stamp, {}, false};
        miss.summary.file_type = type;
        uint8_t bytes[kWorkoutStartBytes] = {};
        // Only the first kWorkoutStartBytes are read. Tracks are read later, on the calling
        // thread.
        long got = folder.read_start(entry.name, bytes, sizeof bytes);
        if (got < static_cast<long>(kHeaderSize) ||
            !parse_workout_start(entry.name, bytes, static_cast<std::size_t>(got), miss.summary,
                                 miss.needs_track)) {
            // A short or unparsable file becomes a default summary, cached so that the next walk
            // does not open it again.
            miss.summary = WorkoutSummary{};
        } else {
            miss.summary.activity = walk.activity;
            miss.summary.folder = folder_path;
            miss.summary.file_name = entry.name;
        }
        // Misses go into `out` only after they are settled.
        walk.misses.push_back(std::move(miss));
        return;
    }
    // Activity, folder and file name are set on each use, so a cached entry does not depend on
    // them.
    summary.activity = walk.activity;
    summary.folder = folder_path;
    summary.file_name = entry.name;
    walk.out.push_back(std::move(summary));
}

void walk_year(const OpenFolder& top, const std::string& workout_folder, const std::string& name,
               Walk& walk) {
    OpenFolder year;
    // Files directly in a year folder and in its month folders are read; anything deeper is not.
    if (!year.open_child(top, name))
        return;
    const std::string year_path = workout_folder + "/" + name;
    for (const FolderEntry& entry : year.entries()) {
        if (!entry.is_folder) {
            read_file(year, year_path, name, entry, walk);
            continue;
        }
        OpenFolder month;
        if (!month.open_child(year, entry.name))
            continue;
        const std::string month_path = year_path + "/" + entry.name;
        const std::string relative = name + "/" + entry.name;
        for (const FolderEntry& file : month.entries())
            read_file(month, month_path, relative, file, walk);
    }
}

}  // namespace

bool parse_workout_start(std::string_view file_name, const uint8_t* bytes, std::size_t size,
                         WorkoutSummary& out, bool& needs_track) {
    // Cleared first, so a failed parse never asks for the track.
    needs_track = false;
    if (size < kHeaderSize)
        return false;
    int type = workout_file_type(file_name);
    if (type == kFileTypeTkl)
        return parse_track_log_start(bytes, size, out, needs_track);
    if (type == kFileTypeSs)
        return parse_session_start(bytes, size, out);
    return false;
}

std::vector<WorkoutSummary> read_folder_summaries(const std::string& workout_folder,
                                                  const std::string& activity,
                                                  int32_t time_zone_offset,
                                                  const std::string& cache_folder) {
    std::vector<WorkoutSummary> out;
    OpenFolder top;
    // A folder that cannot be opened gives no summaries and leaves the cache untouched.
    if (!top.open(workout_folder))
        return out;
    SummaryCache cache(cache_folder, workout_folder, time_zone_offset);
    std::vector<std::string> years;
    for (const FolderEntry& year_entry : top.entries()) {
        const std::string& name = year_entry.name;
        auto dot = name.rfind('.');
        // Activity folders, PathLib and ActivityLib are skipped; any other folder is walked as a
        // year.
        bool activity_folder =
            dot != std::string::npos && equals_ignoring_case(name.substr(dot + 1), "act");
        if (year_entry.is_folder && !activity_folder && !equals_ignoring_case(name, "PathLib") &&
            !equals_ignoring_case(name, "ActivityLib")) {
            years.push_back(name);
        }
    }
    // Two walkers, the years dealt out in turn: most of the time goes to asking the file system
    // about each file, and the machine has a second core for that.
    Walk walks[2] = {{activity, cache, {}, {}, {}}, {activity, cache, {}, {}, {}}};
    // Walker 0 takes the even-numbered years and walker 1 the odd ones: with five years, 0, 2, 4
    // and 1, 3.
    auto walk_share = [&](std::size_t share) {
        for (std::size_t i = share; i < years.size(); i += 2)
            walk_year(top, workout_folder, years[i], walks[share]);
    };
    // A second thread only starts when there are at least two years to share.
    if (years.size() > 1) {
        std::thread second(walk_share, 1);
        walk_share(0);
        // The walks' results are only read after the join.
        second.join();
    } else {
        walk_share(0);
    }
    out.reserve(walks[0].out.size() + walks[1].out.size() + walks[0].misses.size() +
                walks[1].misses.size());
    // Walker 0's summaries come before walker 1's, so this order is not sorted by start.
    for (Walk& walk : walks) {
        std::move(walk.out.begin(), walk.out.end(), std::back_inserter(out));
        for (Miss& miss : walk.misses) {
            WorkoutSummary& summary = miss.summary;
            // Only workouts have their track read or their start taken from the file name.
            if (summary.file_type >= 0) {
                if (miss.needs_track)
                    take_track(summary.path(), time_zone_offset, summary);
                if (!summary.start_valid)
                    summary.start_valid =
                        start_from_file_name(summary.file_name, summary.local_start);
            }
            // Every miss is cached, non-workouts included, so an unchanged file is not parsed
            // again.
            cache.put(miss.relative, miss.stamp, summary);
            if (summary.file_type >= 0)
                out.push_back(std::move(summary));
        }
    }
    cache.save();
    return out;
}

std::vector<WorkoutSummary> read_library_summaries(const LibraryPaths& paths, bool all_activities,
                                                   int32_t time_zone_offset,
                                                   const std::string& cache_folder) {
    std::vector<WorkoutSummary> out;
    if (!all_activities) {
        out = read_folder_summaries(paths.workout_folder(), paths.current_activity,
                                    time_zone_offset, cache_folder);
    } else {
        // The user folder is read as a workout folder with no activity. Each ".act" folder is then
        // read under the activity named by its part before the dot.
        out = read_folder_summaries(paths.user_folder(), {}, time_zone_offset, cache_folder);
        OpenFolder user;
        if (!user.open(paths.user_folder()))
            return out;
        for (const FolderEntry& entry : user.entries()) {
            auto dot = entry.name.rfind('.');
            // A folder named just ".act" has no activity name and is skipped.
            if (!entry.is_folder || dot == std::string::npos || dot == 0 ||
                !equals_ignoring_case(entry.name.substr(dot + 1), "act"))
                continue;
            const std::string activity = entry.name.substr(0, dot);
            LibraryPaths one = paths;
            one.current_activity = activity;
            auto more = read_folder_summaries(one.workout_folder(), activity, time_zone_offset,
                                              cache_folder);
            out.insert(out.end(), std::make_move_iterator(more.begin()),
                       std::make_move_iterator(more.end()));
        }
    }
    // The start of each workout is computed once, not at every comparison.
    std::vector<std::pair<int64_t, std::size_t>> order(out.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        order[i] = {out[i].start_valid ? seconds_since_2000(out[i].local_start) : -1, i};
    std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        const WorkoutSummary& x = out[a.second];
        const WorkoutSummary& y = out[b.second];
        // Equal starts are ordered by activity, then by file name.
        return std::tie(a.first, x.activity, x.file_name) <
               std::tie(b.first, y.activity, y.file_name);
    });
    std::vector<WorkoutSummary> sorted;
    sorted.reserve(out.size());
    for (const auto& [key, index] : order)
        sorted.push_back(std::move(out[index]));
    return sorted;
}

}  // namespace kestrun
