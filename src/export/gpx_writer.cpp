/*
 * Writes a workout's track as a GPX file. Only points with both a position and a valid date-time
 * are written, and when none has both, no file is opened. The workout timeline supplies the
 * metadata time and the lap ends. When laps_divide_track says the laps divide the track, the point
 * loop closes and opens a track segment each time a point belongs to a later lap. It then pads
 * with empty segments so there is one per lap end. Success depends on commit.
 */
#include "export/gpx_writer.h"

#include "export/workout_export.h"
#include "export/xml_output.h"
#include "workout/value_rules.h"

namespace kestrun {
namespace {

constexpr std::string_view kGpxHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"Kestrun\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
    "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 "
    "http://www.topografix.com/GPX/1/1/gpx.xsd "
    "http://www.garmin.com/xmlschemas/TrackPointExtension/v1 "
    "http://www8.garmin.com/xmlschemas/TrackPointExtensionv1.xsd\">\n";

bool exported_point(const TrackPoint& p) {
    return has_position(p) && has_valid_datetime(p);
}

// A million points are common: each is formatted straight into the output's chunk.
void write_point(XmlOutput& out, const TrackPoint& p) {
    // room(320) hands out space for one point. The put helpers fill it in turn, each returning the
    // new end, and done receives the final end.
    char* at = put(out.room(320), "<trkpt lat=\"");
    at = put_degrees(at, p.latitude());
    at = put(at, "\" lon=\"");
    at = put_degrees(at, p.longitude());
    at = put(at, "\"><ele>");
    at = put_integer(at, p.altitude());
    at = put(at, "</ele><time>");
    at = put_point_time(at, p);
    at = put(at, "</time>");
    if (is_valid_heart_rate(p.heart_rate())) {
        at = put(at, "<extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>");
        at = put_integer(at, p.heart_rate());
        at = put(at, "</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions>");
    }
    out.done(put(at, "</trkpt>\n"));
}

}  // namespace

int write_workout_gpx(const ExportedWorkout& exported, const std::string& path) {
    if (!exported.workout || !exported.track || path.empty())
        return kExportBadArguments;
    const TrackLog& track = *exported.track;
    bool any = false;
    for (const TrackPoint& p : track.points())
        any = any || exported_point(p);
    if (!any)
        return kExportNoData;

    const WorkoutTimeline timeline =
        workout_timeline(*exported.workout, track, exported.time_zone_offset);
    const bool by_lap = laps_divide_track(timeline, track, true);

    XmlOutput out;
    if (!out.open(path))
        return kExportCannotWrite;
    out.raw(kGpxHead).raw(" <metadata>");
    if (!exported.name.empty())
        out.element("name", exported.name);
    if (timeline.has_start)
        out.raw("<time>").utc_time(timeline.start / 100).raw("</time>");
    out.raw("</metadata>\n <trk>\n  ");
    if (!exported.name.empty())
        out.element("name", exported.name).raw("\n  ");
    out.raw("<trkseg>\n");

    LapCursor laps(timeline.lap_ends);
    std::size_t segment = 0;
    for (const TrackPoint& p : track.points()) {
        if (!exported_point(p))
            continue;
        // Points in lap 0 followed by a point in lap 2 write two separators, leaving lap 1 an
        // empty segment; a point whose lap is not above the current segment stays in it.
        if (by_lap) {
            // Laps without points still get their (empty) segment, so segment n is lap n.
            for (const std::size_t lap = laps.lap_of(point_hundredths(p)); segment < lap;
                 ++segment) {
                out.raw("  </trkseg>\n  <trkseg>\n");
            }
        }
        write_point(out, p);
    }
    if (by_lap) {
        // With three lap ends and the last point in lap 0, two more separators follow, so the
        // track has three segments.
        for (; segment + 1 < timeline.lap_ends.size(); ++segment)
            out.raw("  </trkseg>\n  <trkseg>\n");
    }
    out.raw("  </trkseg>\n </trk>\n</gpx>\n");
    return out.commit() ? kExportWritten : kExportCannotWrite;
}

}  // namespace kestrun
