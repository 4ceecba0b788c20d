/*
 * Reads a TCX workout from memory or a file into an ImportedWorkout. TcxHandler takes the XML
 * reader's element and text events and keeps the tags of the open elements on a fixed stack. It
 * fills one lap or one trackpoint at a time and hands each to its builder when the element closes.
 * Only the first Activity under Activities is recorded. read_with runs one read over a fresh
 * handler and maps the reader's result and the builder's state to an import result.
 */
#include <algorithm>
#include <array>

#include "platform/xml_reader.h"
#include "workout/record_io.h"
#include "workout/workout_xml.h"
#include "workout/xml_cancel.h"
#include "workout/xml_time.h"
#include "workout/xml_values.h"

namespace kestrun {
namespace {

// No lap comes near three centuries; capped here, a lap's end (its start plus its time, in
// hundredths) stays far inside a 64-bit count.
constexpr double kMaxLapSeconds = 1e10;

enum class Tag {
    kOther,
    kDatabase,
    kActivities,
    kActivity,
    kId,
    kNotes,
    kLap,
    kTotalTime,
    kDistance,
    kMaxSpeed,
    kCalories,
    kAverageHeartRate,
    kMaxHeartRate,
    kValue,
    kTrack,
    kTrackpoint,
    kTime,
    kPosition,
    kLatitude,
    kLongitude,
    kAltitude,
    kHeartRate,
    kSpeed,
};

// Compared exactly with the whole name; any other name, including unknown elements, becomes kOther
// but still takes a stack slot.
Tag tag_of(std::string_view name) {
    static constexpr std::pair<std::string_view, Tag> kTags[] = {
        {"Trackpoint", Tag::kTrackpoint},
        {"Time", Tag::kTime},
        {"LatitudeDegrees", Tag::kLatitude},
        {"LongitudeDegrees", Tag::kLongitude},
        {"Position", Tag::kPosition},
        {"AltitudeMeters", Tag::kAltitude},
        {"DistanceMeters", Tag::kDistance},
        {"HeartRateBpm", Tag::kHeartRate},
        {"Value", Tag::kValue},
        {"Speed", Tag::kSpeed},
        {"Track", Tag::kTrack},
        {"Lap", Tag::kLap},
        {"TotalTimeSeconds", Tag::kTotalTime},
        {"MaximumSpeed", Tag::kMaxSpeed},
        {"Calories", Tag::kCalories},
        {"AverageHeartRateBpm", Tag::kAverageHeartRate},
        {"MaximumHeartRateBpm", Tag::kMaxHeartRate},
        {"Activity", Tag::kActivity},
        {"Activities", Tag::kActivities},
        {"Id", Tag::kId},
        {"Notes", Tag::kNotes},
        {"TrainingCenterDatabase", Tag::kDatabase},
    };
    // The trackpoint names repeat once per point, so they sit first and match after few
    // comparisons.
    for (const auto& [text, tag] : kTags) {
        if (text == name)
            return tag;
    }
    return Tag::kOther;
}

class TcxHandler : public XmlHandler {
public:
    ImportedWorkoutBuilder builder;

    bool start_element(std::string_view name, const XmlAttribute* attributes,
                       std::size_t count) override {
        const Tag tag = tag_of(name);
        if (depth_ == 0 && tag != Tag::kDatabase)
            return false;  // not a TCX document
        // Nesting deeper than 64 stops the read instead of writing past stack_.
        if (depth_ >= stack_.size())
            return false;
        const Tag parent = depth_ > 0 ? stack_[depth_ - 1] : Tag::kOther;
        stack_[depth_++] = tag;
        // Text read before a child starts is dropped, so an element's end sees only its own text
        // or the text after its last child.
        text_.clear();
        // From the second Activity on, activities_ exceeds 1 and nothing inside it is recorded.
        if (tag == Tag::kActivity && parent == Tag::kActivities) {
            ++activities_;
        } else if (in_first_activity() && tag == Tag::kLap && parent == Tag::kActivity) {
            // A Lap counts only directly under the first activity; a StartTime that does not parse
            // becomes -1.
            in_lap_ = true;
            lap_ = XmlLapValues{};
            for (std::size_t i = 0; i < count; ++i) {
                if (attributes[i].name == "StartTime")
                    lap_.start = parse_xml_time(attributes[i].value).value_or(-1);
            }
        } else if (in_lap_ && tag == Tag::kTrackpoint && parent == Tag::kTrack) {
            in_point_ = true;
            point_ = XmlPointValues{};
            // Reset per point, so a position never carries over from the previous one.
            has_latitude_ = has_longitude_ = false;
        }
        return true;
    }

    bool end_element(std::string_view) override {
        const Tag tag = stack_[--depth_];
        const Tag parent = depth_ > 0 ? stack_[depth_ - 1] : Tag::kOther;
        const Tag grandparent = depth_ > 1 ? stack_[depth_ - 2] : Tag::kOther;
        // The element's text, taken before the next element's starts gathering.
        const std::string text = std::move(text_).take();
        // After the pop, a depth of 3 or more means the element was inside the first Activity;
        // closing the Activity itself leaves a depth of 2.
        if (!in_first_activity())
            return true;
        // While a point is open, every closing element belongs to it.
        if (in_point_) {
            return end_point_element(tag, parent, grandparent, text);
        }
        if (in_lap_) {
            if (tag == Tag::kLap) {
                in_lap_ = false;
                // A false from the builder stops the read; read_with then reports a full builder
                // as too many points.
                return builder.add_lap(lap_);
            }
            if (parent == Tag::kLap) {
                // Only direct children of Lap set the totals. An unparsable number gives -1, and a
                // TotalTimeSeconds of 1e12 is stored as 1e10.
                if (tag == Tag::kTotalTime)
                    lap_.seconds = std::min(parse_xml_number(text).value_or(-1), kMaxLapSeconds);
                else if (tag == Tag::kDistance)
                    lap_.metres = parse_xml_number(text).value_or(-1);
                else if (tag == Tag::kMaxSpeed)
                    lap_.max_speed = parse_xml_number(text).value_or(-1);
                else if (tag == Tag::kCalories)
                    lap_.calories = parse_xml_number(text).value_or(-1);
            } else if (tag == Tag::kValue && grandparent == Tag::kLap) {
                // Lap heart rates sit in a Value two levels below Lap; a non-integer counts as 0.
                const int bpm = parse_xml_int(text).value_or(0);
                if (parent == Tag::kAverageHeartRate)
                    lap_.avg_heart_rate = bpm;
                else if (parent == Tag::kMaxHeartRate)
                    lap_.max_heart_rate = bpm;
            }
            return true;
        }
        if (parent == Tag::kActivity) {
            // An Id that is not a time leaves the start as it was; the Notes text becomes the
            // name.
            if (tag == Tag::kId) {
                if (auto start = parse_xml_time(text))
                    builder.set_start(*start);
            } else if (tag == Tag::kNotes) {
                builder.set_name(text);
            }
        }
        return true;
    }

    bool text(std::string_view piece) override {
        // The pieces of one element's text are joined until that element ends.
        text_.add(piece);
        return true;
    }

private:
    bool in_first_activity() const { return activities_ == 1 && depth_ >= 3; }

    bool end_point_element(Tag tag, Tag parent, Tag grandparent, const std::string& text) {
        if (tag == Tag::kTrackpoint) {
            in_point_ = false;
            // A position needs both coordinates parsed; one alone gives no position.
            point_.has_position = has_latitude_ && has_longitude_;
            return builder.add_point(point_);
        }
        if (parent == Tag::kTrackpoint) {
            if (tag == Tag::kTime) {
                point_.time = parse_xml_time(text).value_or(-1);
            } else if (tag == Tag::kAltitude) {
                // Elevation is marked present only when the text parses, rather than being stored
                // as -1.
                if (auto value = parse_xml_number(text)) {
                    point_.has_elevation = true;
                    point_.elevation = *value;
                }
            } else if (tag == Tag::kDistance) {
                point_.distance = parse_xml_number(text).value_or(-1);
            }
        } else if (parent == Tag::kPosition) {
            if (auto value = parse_xml_number(text)) {
                if (tag == Tag::kLatitude) {
                    point_.latitude = *value;
                    has_latitude_ = true;
                } else if (tag == Tag::kLongitude) {
                    point_.longitude = *value;
                    has_longitude_ = true;
                }
            }
        } else if (tag == Tag::kValue && parent == Tag::kHeartRate &&
                   grandparent == Tag::kTrackpoint) {
            // Heart rate directly under a Trackpoint's HeartRateBpm; a non-integer gives 0.
            point_.heart_rate = parse_xml_int(text).value_or(0);
        } else if (tag == Tag::kSpeed) {
            // The ActivityExtension's TPX speed, in metres per second.
            point_.speed = parse_xml_number(text).value_or(-1);
        }
        return true;
    }

    // The tags of the open elements, with index 0 the root.
    std::array<Tag, 64> stack_{};
    std::size_t depth_ = 0;
    int activities_ = 0;
    ElementText text_;
    XmlLapValues lap_;
    XmlPointValues point_;
    bool in_lap_ = false;
    bool in_point_ = false;
    bool has_latitude_ = false;
    bool has_longitude_ = false;
};

// The checks run in order: an unopened file first, then a full builder, because the read it
// stopped also fails, then any other failure. Only a clean read is finished with the offset.
template <typename Read>
int read_with(Read read, int32_t time_zone_offset, ImportedWorkout& out) {
    TcxHandler handler;
    const int result = read(handler);
    if (result == kXmlCannotOpen)
        return kXmlImportCannotOpen;
    if (handler.builder.full())
        return kXmlImportTooManyPoints;
    if (result != kXmlOk)
        return kXmlImportUnreadable;
    return handler.builder.finish(time_zone_offset, out);
}

}  // namespace

int read_tcx(std::string_view document, int32_t time_zone_offset, ImportedWorkout& out) {
    return read_with([&](XmlHandler& h) { return read_xml(document, h); }, time_zone_offset, out);
}

int read_tcx_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out,
                  const std::function<bool()>& cancelled) {
    return read_with(
        [&](XmlHandler& h) {
            // The handler is wrapped with `cancelled` before the file is read.
            CancellableXmlHandler stoppable(h, cancelled);
            return read_xml_file(path, stoppable);
        },
        time_zone_offset, out);
}

int read_workout_xml_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out,
                          const std::function<bool()>& cancelled) {
    const std::string ext = file_extension(path);
    // Picks the reader by the extension file_extension gives; any other extension is unreadable,
    // and the file is never opened.
    if (ext == "gpx")
        return read_gpx_file(path, time_zone_offset, out, cancelled);
    if (ext == "tcx")
        return read_tcx_file(path, time_zone_offset, out, cancelled);
    return kXmlImportUnreadable;
}

}  // namespace kestrun
