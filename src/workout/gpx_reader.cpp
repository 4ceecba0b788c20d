/*
 * Reads a GPX document into an ImportedWorkout through a streaming XML handler. GpxHandler keeps a
 * stack of element tags so each element is judged by its parent: a trkseg under a trk opens a
 * segment, a trkpt under a trkseg collects a point from its attributes and children, and the point
 * goes to the builder when the trkpt closes. The name comes from the first track's name, else the
 * metadata name. read_with turns the XML reader's result and the builder's state into an import
 * code.
 */
#include <array>

#include "platform/xml_reader.h"
#include "workout/workout_xml.h"
#include "workout/xml_cancel.h"
#include "workout/xml_time.h"
#include "workout/xml_values.h"

namespace kestrun {
namespace {

enum class Tag {
    kOther,
    kGpx,
    kMetadata,
    kTrk,
    kTrkseg,
    kTrkpt,
    kName,
    kEle,
    kTime,
    kSat,
    kSpeed,
    kHr
};

// Names are matched exactly by a linear scan; any other name is kOther.
Tag tag_of(std::string_view name) {
    static constexpr std::pair<std::string_view, Tag> kTags[] = {
        {"trkpt", Tag::kTrkpt},   {"ele", Tag::kEle},
        {"time", Tag::kTime},     {"hr", Tag::kHr},
        {"sat", Tag::kSat},       {"speed", Tag::kSpeed},
        {"trkseg", Tag::kTrkseg}, {"trk", Tag::kTrk},
        {"name", Tag::kName},     {"metadata", Tag::kMetadata},
        {"gpx", Tag::kGpx},
    };
    for (const auto& [text, tag] : kTags) {
        if (text == name)
            return tag;
    }
    return Tag::kOther;
}

class GpxHandler : public XmlHandler {
public:
    ImportedWorkoutBuilder builder;

    bool start_element(std::string_view name, const XmlAttribute* attributes,
                       std::size_t count) override {
        const Tag tag = tag_of(name);
        if (depth_ == 0 && tag != Tag::kGpx)
            return false;  // not a GPX document
        // Elements nested deeper than 64 stop the reading instead of overrunning the stack.
        if (depth_ >= stack_.size())
            return false;
        const Tag parent = depth_ > 0 ? stack_[depth_ - 1] : Tag::kOther;
        stack_[depth_++] = tag;
        // Cleared here and again at each end tag, so an element's text holds only what followed
        // its last child.
        text_.clear();
        if (tag == Tag::kTrkseg && parent == Tag::kTrk) {
            builder.begin_segment();
        } else if (tag == Tag::kTrkpt && parent == Tag::kTrkseg) {
            in_point_ = true;
            point_ = XmlPointValues{};
            std::optional<double> lat, lon;
            for (std::size_t i = 0; i < count; ++i) {
                if (attributes[i].name == "lat")
                    lat = parse_xml_number(attributes[i].value);
                else if (attributes[i].name == "lon")
                    lon = parse_xml_number(attributes[i].value);
            }
            // A point missing lat or lon, or with one that does not parse, is kept without a
            // position.
            point_.has_position = lat && lon;
            point_.latitude = lat.value_or(0);
            point_.longitude = lon.value_or(0);
        }
        return true;
    }

    bool end_element(std::string_view) override {
        const Tag tag = stack_[--depth_];
        const Tag parent = depth_ > 0 ? stack_[depth_ - 1] : Tag::kOther;
        const std::string& text = text_.text();
        if (in_point_) {
            if (tag == Tag::kTrkpt) {
                in_point_ = false;
                // A false return from the builder stops the reading; read_with then checks whether
                // it was full.
                return builder.add_point(point_);
            }
            // Time, elevation, satellites and speed count only as direct children of the trkpt; a
            // value that does not parse leaves -1, or no elevation.
            if (parent == Tag::kTrkpt) {
                if (tag == Tag::kTime)
                    point_.time = parse_xml_time(text).value_or(-1);
                else if (tag == Tag::kEle)
                    read_elevation(text);
                else if (tag == Tag::kSat)
                    point_.satellites = parse_xml_int(text).value_or(-1);
                else if (tag == Tag::kSpeed)
                    point_.speed = parse_xml_number(text).value_or(-1);
            } else if (tag == Tag::kHr) {
                // Whatever extension carries it (TrackPointExtension v1 or v2, others).
                point_.heart_rate = parse_xml_int(text).value_or(0);
            }
        } else if (tag == Tag::kName && parent == Tag::kTrk && !has_track_name_) {
            // The first track's name wins and blocks any later one.
            builder.set_name(text);
            has_track_name_ = true;
        } else if (tag == Tag::kName && parent == Tag::kMetadata && !has_track_name_) {
            // A metadata name holds only until a track name arrives, which then replaces it.
            builder.set_name(text);
        }
        text_.clear();
        return true;
    }

    bool text(std::string_view piece) override {
        text_.add(piece);
        return true;
    }

private:
    void read_elevation(const std::string& text) {
        if (auto value = parse_xml_number(text)) {
            point_.has_elevation = true;
            point_.elevation = *value;
        }
    }

    std::array<Tag, 64> stack_{};
    std::size_t depth_ = 0;
    ElementText text_;
    XmlPointValues point_;
    bool in_point_ = false;
    bool has_track_name_ = false;
};

template <typename Read>
int read_with(Read read, int32_t time_zone_offset, ImportedWorkout& out) {
    GpxHandler handler;
    const int result = read(handler);
    // Failure to open is reported first, then a full builder, since filling it is what stops the
    // reading early, then any other reader error as unreadable.
    if (result == kXmlCannotOpen)
        return kXmlImportCannotOpen;
    if (handler.builder.full())
        return kXmlImportTooManyPoints;
    if (result != kXmlOk)
        return kXmlImportUnreadable;
    return handler.builder.finish(time_zone_offset, out);
}

}  // namespace

int read_gpx(std::string_view document, int32_t time_zone_offset, ImportedWorkout& out) {
    return read_with([&](XmlHandler& h) { return read_xml(document, h); }, time_zone_offset, out);
}

int read_gpx_file(const std::string& path, int32_t time_zone_offset, ImportedWorkout& out,
                  const std::function<bool()>& cancelled) {
    return read_with(
        [&](XmlHandler& h) {
            // The wrapper lets the cancel callback stop the file reading; reading from memory has
            // no such check.
            CancellableXmlHandler stoppable(h, cancelled);
            return read_xml_file(path, stoppable);
        },
        time_zone_offset, out);
}

}  // namespace kestrun
