// FIT activities read into workouts: the real devices' files, the placing of device-relative
// times, multisport files, and the files that are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "fit_builder.h"
#include "workout/fit_messages.h"
#include "workout/fit_reader.h"
#include "workout/xml_import.h"

namespace kestrun {
namespace {

using namespace fit_testing;

const std::string kData = KESTRUN_FIT_TESTDATA;

// Turns a lap's split, a running total from the workout's start, into hundredths of a second; the
// hundredths byte is BCD, tens in the high nibble and units in the low one. For 0:09:38 with 0x73
// that is (9 * 60 + 38) * 100 + 7 * 10 + 3 = 57873.
int64_t split_of(const LapRecord& lap) {
    const int bcd = lap.split_hundredths();
    return ((int64_t{lap.split_hours()} * 60 + lap.split_minutes()) * 60 + lap.split_seconds()) *
               100 +
           (bcd >> 4) * 10 + (bcd & 0xF);
}

// The summary keeps its year as a count from 2000, hence the 2000 added; the time printed is the
// summary's own, which the readers fill with local time.
std::string start_of(const SessionSummary& s) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + s.start_year(),
                  s.start_month(), s.start_day(), s.start_hour(), s.start_minute(),
                  s.start_second());
    return text;
}

// Same text form as start_of, but from a track point, whose time the readers fill with UTC.
std::string time_of(const TrackPoint& p) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + p.year(), p.month(),
                  p.day(), p.hour(), p.minute(), p.second());
    return text;
}

// Metres between a point and a place given in semicircles.
double metres_off(const TrackPoint& p, int32_t latitude, int32_t longitude) {
    const double lat = fit_semicircles_to_degrees(latitude);
    const double lon = fit_semicircles_to_degrees(longitude);
    // The point holds degrees times 1e7, so both sides are in degrees before the difference is
    // scaled by 111195 metres per degree of latitude.
    const double north = (p.latitude() / 1e7 - lat) * 111195.0;
    // A degree of longitude shrinks with the cosine of the latitude; this flat approximation is
    // close enough for the few centimetres the caller allows.
    const double east = (p.longitude() / 1e7 - lon) * 111195.0 * std::cos(lat * M_PI / 180);
    return std::hypot(north, east);
}

// Every record with a position becomes a point with its time, place, height and heart rate.
void expect_points_of_records(const std::string& file, const TrackLog& track) {
    // Decodes the file a second time, apart from the reader, keeping each record with a position
    // in file order, so the track can be checked point by point against what the file says.
    struct Records : FitHandler {
        std::vector<FitRecordValues> positioned;
        // One sum is passed to every parse_fit_record call, so its state carries from one record
        // to the next, as it does in a full read.
        FitDistanceSum sum;
        bool message(const FitMessage& m) override {
            if (m.global == kFitRecordMessage) {
                FitRecordValues r = parse_fit_record(m, sum);
                if (r.has_position)
                    positioned.push_back(r);
            }
            // Returns true for every message, records or not.
            return true;
        }
    } records;
    ASSERT_EQ(decode_fit(file, records), kFitOk);
    // Exactly one point per positioned record, so the i-th point lines up with the i-th record.
    ASSERT_EQ(track.size(), records.positioned.size());
    for (std::size_t i = 0; i < track.size(); ++i) {
        const FitRecordValues& r = records.positioned[i];
        const TrackPoint& p = track.at(i);
        SCOPED_TRACE("point " + std::to_string(i));
        // Only the time of day is compared: the record's time, shifted by 631065600 seconds and
        // taken modulo 86400, gives the seconds into the day that the point's hour, minute and
        // second must equal.
        EXPECT_EQ((int64_t{p.hour()} * 3600 + p.minute() * 60 + p.second()),
                  (r.time + 631065600) % 86400);
        // Allows for rounding between the record's semicircles and the point's 1e-7 degree units.
        EXPECT_LT(metres_off(p, r.latitude, r.longitude), 0.15);
        if (r.has_altitude) {
            // Altitude is checked only when the record has one, against its value rounded to whole
            // metres.
            EXPECT_EQ(p.altitude(), std::llround(r.altitude));
        }
        EXPECT_EQ(p.heart_rate(), r.heart_rate);
    }
}

TEST(FitReader, WalkOfAWatch) {
    ImportedWorkout w;
    // 7200 is the time-zone offset in seconds, +2 hours, which moves the summary's start but not
    // the points' UTC times.
    ASSERT_EQ(read_fit_file(kData + "/garmin-fenix-5-walk.fit", 7200, w), kXmlImportOk);
    EXPECT_EQ(w.track.size(), 17u);
    EXPECT_EQ(time_of(w.track.at(0)), "2017-06-11 14:32:51");       // UTC
    EXPECT_EQ(start_of(w.workout.summary), "2017-06-11 16:32:51");  // local at +2 hours
    // The file is read again as bytes so that its records can be decoded independently of the
    // reader.
    expect_points_of_records(read_file(kData + "/garmin-fenix-5-walk.fit"), w.track);
    EXPECT_EQ(w.workout.laps().size(), 1u);
}

TEST(FitReader, LapsLastTheTimeTheWatchTimed) {
    ImportedWorkout w;
    ASSERT_EQ(read_fit_file(kData + "/2013-02-06-12-11-14.fit", 0, w), kXmlImportOk);
    expect_points_of_records(read_file(kData + "/2013-02-06-12-11-14.fit"), w.track);
    // Timer times 578.730, 622.390, 704.010 (longer than its 703.000 on the clock), 344.150
    // and 375.860 seconds.
    const std::vector<int64_t> splits = {57873, 120112, 190513, 224928, 262514};
    // The splits are running totals of the lap timer times: 578.73, then +622.39 = 1201.12,
    // +704.01 = 1905.13, +344.15 = 2249.28, +375.86 = 2625.14 s.
    ASSERT_EQ(w.workout.laps().size(), splits.size());
    for (std::size_t i = 0; i < splits.size(); ++i)
        EXPECT_EQ(split_of(w.workout.lap(i)), splits[i]) << "lap " << i;
    // Distance is in tenths of a metre, rounded: 835.38 m is 8353.8, stored as 8354.
    EXPECT_EQ(w.workout.lap(4).distance(), 8354u);  // 835.38 m
    EXPECT_EQ(w.workout.lap(0).avg_heart_rate(), 146);
    const SessionSummary& s = w.workout.summary;
    EXPECT_EQ(start_of(s), "2013-02-06 12:11:14");
    // 2625 s is the last split, 2625.14 s, without its hundredths.
    EXPECT_EQ(s.total_hours() * 3600 + s.total_minutes() * 60 + s.total_seconds(), 2625);
    EXPECT_EQ(s.total_distance(), 48354u);
    EXPECT_EQ(s.calories(), 33600u);
    EXPECT_EQ(s.avg_heart_rate(), 147);
    EXPECT_EQ(s.max_heart_rate(), 171);
    EXPECT_EQ(s.lap_count(), 5);
}

TEST(FitReader, ChainKeepsItsActivityOnly) {
    ImportedWorkout alone, chained;
    ASSERT_EQ(read_fit_file(kData + "/Activity.fit", 0, alone), kXmlImportOk);
    ASSERT_EQ(read_fit_file(kData + "/activity-settings.fit", 0, chained), kXmlImportOk);
    // The chained file holds a second file after the activity; nothing in it may change the start,
    // the points or the laps.
    EXPECT_EQ(start_of(chained.workout.summary), start_of(alone.workout.summary));
    EXPECT_EQ(chained.track.size(), alone.track.size());
    EXPECT_EQ(chained.workout.laps().size(), alone.workout.laps().size());
    // Checking the records of Activity.fit alone is enough, since the chained read was shown to
    // have the same number of points.
    expect_points_of_records(read_file(kData + "/Activity.fit"), alone.track);
}

TEST(FitReader, DeviceTimesPlacedByTheActivitysLocalTime) {
    // Relative time stamps and only laps; the activity message gives the local time of its end,
    // which starts the workout at 11:16:16 local in whatever zone it is read.
    for (const int32_t zone : {0, 3600, -5 * 3600}) {
        ImportedWorkout w;
        // The same start in every zone shows the local time comes from the file's activity
        // message, not from the offset passed in.
        ASSERT_EQ(read_fit_file(kData + "/compressed-speed-distance.fit", zone, w), kXmlImportOk);
        EXPECT_EQ(start_of(w.workout.summary), "2012-02-13 11:16:16") << zone;
        EXPECT_TRUE(w.track.empty());
        EXPECT_EQ(w.workout.laps().size(), 11u);
    }
}

// A record of time, position, altitude and heart rate on local type 0.
FitBuilder& record(FitBuilder& b, uint32_t time, double lat, double lon, int heart_rate) {
    // Values go in the order define_record declares its fields; a raw altitude of 2600 comes back
    // from the reader as 20 metres.
    return b.data(
        0, {time, static_cast<uint32_t>(semicircles(lat)), static_cast<uint32_t>(semicircles(lon)),
            2600, static_cast<uint64_t>(heart_rate)});
}

FitBuilder& define_record(FitBuilder& b) {
    // Local type 0 is a record of time, latitude, longitude, altitude and heart rate, in exactly
    // the order record() writes them.
    return b.define(
        0, kFitRecordMessage,
        {{253, 4, kUint32}, {0, 4, kSint32}, {1, 4, kSint32}, {2, 2, kUint16}, {3, 1, kUint8}});
}

TEST(FitReader, DeviceTimesPlacedByACorrelation) {
    // The correlation message pairs this UTC time with the device time 1000, the time of the first
    // record.
    const uint32_t utc = fit_time(2021, 3, 4, 5, 6, 7);
    FitBuilder b = activity_builder();
    define_record(b);
    record(b, 1000, 48.1, 11.5, 120);
    record(b, 1001, 48.1001, 11.5, 121);
    // The correlation follows the records in the file, so the reader must place device times only
    // after reading it, not as each record comes.
    b.define(1, kFitTimestampCorrelationMessage, {{253, 4, kUint32}, {1, 4, kUint32}});
    b.data(1, {utc, 1000});
    ImportedWorkout w;
    ASSERT_EQ(read_fit(b.file(), 0, w), kXmlImportOk);
    ASSERT_EQ(w.track.size(), 2u);
    EXPECT_EQ(time_of(w.track.at(0)), "2021-03-04 05:06:07");
    // Device time 1001 is one second after the correlated 1000, so the second point is one second
    // after the UTC time.
    EXPECT_EQ(time_of(w.track.at(1)), "2021-03-04 05:06:08");
    EXPECT_EQ(w.track.at(0).altitude(), 20);
}

TEST(FitReader, MultisportIsOneWorkoutOfEveryLegsLaps) {
    const uint32_t t = fit_time(2022, 7, 1, 8, 0, 0);
    FitBuilder b = activity_builder();
    define_record(b);
    // A lap of start time, timer time and distance; the expected splits show the timer in
    // thousandths of a second and distance in hundredths of a metre.
    b.define(1, kFitLapMessage, {{2, 4, kUint32}, {8, 4, kUint32}, {9, 4, kUint32}});
    b.define(2, kFitSessionMessage,
             {{2, 4, kUint32}, {5, 1, kEnum}, {8, 4, kUint32}, {9, 4, kUint32}, {17, 1, kUint8}});
    record(b, t, 45, 7, 130);
    record(b, t + 600, 45.01, 7, 150);
    b.data(1, {t, 600500, 30000});
    // Session values: start, sport, timer, distance and maximum heart rate.
    b.data(2, {t, 2, 600500, 30000, 160});  // cycling
    record(b, t + 700, 45.02, 7, 155);
    b.data(1, {t + 601, 1030, 100});
    b.data(2, {t + 601, 1, 1030, 100, 170});  // running
    ImportedWorkout w;
    ASSERT_EQ(read_fit(b.file(), 0, w), kXmlImportOk);
    // The points of both legs go into one track.
    EXPECT_EQ(w.track.size(), 3u);
    ASSERT_EQ(w.workout.laps().size(), 2u);
    // The first leg's timer of 600500 is 600.50 s, so its split is 60050 hundredths.
    EXPECT_EQ(split_of(w.workout.lap(0)), 60050);
    // The second lap's 1.03 s is added to the first: 60050 + 103 = 60153.
    EXPECT_EQ(split_of(w.workout.lap(1)), 60153);  // a real 1.03 s last lap
    const SessionSummary& s = w.workout.summary;
    EXPECT_EQ(start_of(s), "2022-07-01 08:00:00");
    // 601.53 s of the two laps, counted in whole seconds.
    EXPECT_EQ(s.total_minutes() * 60 + s.total_seconds(), 601);
    // 300 m + 1 m, in tenths of a metre.
    EXPECT_EQ(s.total_distance(), 3010u);
    // The larger of the two sessions' maxima, 160 and 170, and above every record's heart rate.
    EXPECT_EQ(s.max_heart_rate(), 170);
}

TEST(FitReader, Refusals) {
    const uint32_t t = fit_time(2022, 7, 1, 8, 0, 0);
    FitBuilder positioned = activity_builder();
    define_record(positioned);
    record(positioned, t, 45, 7, 130);
    // The byte variants below are made from this one good file, so each changes only what its name
    // says.
    const std::string good = positioned.file();

    FitBuilder settings;
    // A file id of type 2 only, with no activity in it.
    settings.define(0, kFitFileIdMessage, {{0, 1, kEnum}});
    settings.data(0, {2});
    // Records with no file id before them are refused as not an activity.
    FitBuilder no_file_id;
    define_record(no_file_id);
    record(no_file_id, t, 45, 7, 130);
    FitBuilder unpositioned = activity_builder();
    define_record(unpositioned);
    // 0x7FFFFFFF in latitude and longitude leaves the record without a position; with no lap
    // either, there is nothing to import.
    unpositioned.data(0, {t, 0x7FFFFFFF, 0x7FFFFFFF, 2600, 120});
    FitBuilder unplaced = activity_builder();
    define_record(unplaced);
    // A time of 5000 is taken as device-relative, and nothing in the file places it on a clock.
    record(unplaced, 5000, 45, 7, 130);
    FitBuilder undefined = activity_builder();
    // Data on local type 3, which was never defined.
    undefined.data(3, {});
    FitBuilder overrun = activity_builder();
    // A definition of 40 fields in a file whose data ends after a few.
    overrun.raw({0x41, 0, 0, 20, 0, 40, 253, 4, 0x86});
    FitBuilder odd_order = activity_builder();
    // A definition whose architecture byte is 2, neither little-endian (0) nor big-endian (1).
    odd_order.raw({0x41, 0, 2, 20, 0, 0});

    std::string flipped_crc = good;
    // The file's last byte belongs to its CRC.
    flipped_crc.back() ^= 0x01;
    std::string flipped_header_crc = good;
    // Byte 12 lies in the header's own CRC.
    flipped_header_crc[12] ^= 0x01;
    std::string header_size_13 = good;
    header_size_13[0] = 13;
    std::string not_fit = good;
    // Byte 9 lies inside the ".FIT" signature.
    not_fit[9] = 'X';
    std::string data_size_too_large = good;
    // The low byte of the data size is raised by one; the header CRC no longer matches, so this is
    // a bad CRC, not a truncation.
    data_size_too_large[4] = static_cast<char>(data_size_too_large[4] + 1);
    // A fault in the second file of a chain fails the whole read, although the first file is good.
    const std::string chain_second_damaged = good + flipped_crc;
    const std::string chain_second_cut = good + good.substr(0, good.size() - 3);
    // Bytes after a chain that do not form a file count as damage, not as a file that is not FIT.
    const std::string chain_trailing_junk = good + "junk";

    const struct {
        const char* name;
        std::string bytes;
        int expected;
    } cases[] = {
        {"empty", "", kFitImportNotFit},
        {"a settings file", settings.file(), kFitImportNotActivity},
        {"no file id", no_file_id.file(), kFitImportNotActivity},
        {"no positioned record and no lap", unpositioned.file(), kXmlImportNoData},
        {"relative times and no clock", unplaced.file(), kFitImportNoClock},
        {"an undefined local message", undefined.file(), kFitImportDamaged},
        {"a definition overrunning the data", overrun.file(), kFitImportDamaged},
        {"a definition of no byte order", odd_order.file(), kFitImportDamaged},
        {"a flipped file CRC", flipped_crc, kFitImportBadCrc},
        {"a flipped header CRC", flipped_header_crc, kFitImportBadCrc},
        {"a header size of 13", header_size_13, kFitImportNotFit},
        {"not .FIT", not_fit, kFitImportNotFit},
        {"a data size changed under the header CRC", data_size_too_large, kFitImportBadCrc},
        {"a chain whose second file has a bad CRC", chain_second_damaged, kFitImportBadCrc},
        {"a chain whose second file is cut", chain_second_cut, kFitImportTruncated},
        {"a chain followed by junk", chain_trailing_junk, kFitImportDamaged},
    };
    for (const auto& c : cases) {
        // A fresh workout for each case, so no result carries over to the next.
        ImportedWorkout w;
        EXPECT_EQ(read_fit(c.bytes, 0, w), c.expected) << c.name;
    }
    ImportedWorkout w;
    // The untouched file reads, so each refusal above comes from its change alone.
    EXPECT_EQ(read_fit(good, 0, w), kXmlImportOk);
}

TEST(FitReader, EveryCutOfARealFileIsRefused) {
    // Cut at every byte: at each record boundary and inside every record and the header.
    for (const char* name : {"Activity.fit", "garmin-fenix-5-walk.fit"}) {
        const std::string bytes = read_file(kData + "/" + name);
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            ImportedWorkout w;
            const int result = read_fit(bytes.substr(0, size), 0, w);
            // An empty input is not FIT at all; every other cut, even inside the 14-byte header,
            // is a truncation.
            EXPECT_EQ(result, size == 0 ? kFitImportNotFit : kFitImportTruncated)
                << name << " cut at " << size;
        }
    }
    // A chain cut anywhere in its second file.
    const std::string first = read_file(kData + "/Activity.fit");
    const std::string chain = read_file(kData + "/activity-settings.fit");
    // Starting one byte past the first file: a cut exactly at its end would leave Activity.fit
    // alone, which reads.
    for (std::size_t size = first.size() + 1; size < chain.size(); ++size) {
        ImportedWorkout w;
        EXPECT_EQ(read_fit(chain.substr(0, size), 0, w), kFitImportTruncated) << size;
    }
    ImportedWorkout w;
    // A file whose data is missing is also reported as truncated.
    EXPECT_EQ(read_fit_file(kData + "/activity-settings-nodata.fit", 0, w), kFitImportTruncated);
}

// What bounds an import is the points a track log holds: one more is refused, and said so.
TEST(FitReader, OnePointMoreThanATrackLogHoldsIsRefused) {
    // Clearing the low five bits starts t at a multiple of 32, so compressed offsets 0 to 31 in
    // each block fall a second apart from t and wrap only between blocks.
    const uint32_t t = fit_time(2022, 7, 1, 0, 0, 0) & ~uint32_t{0x1F};
    FitBuilder b = activity_builder();
    define_record(b);
    // Local type 1 is a position-only record, matching the eight data bytes each compressed record
    // carries.
    b.define(1, kFitRecordMessage, {{0, 4, kSint32}, {1, 4, kSint32}});
    record(b, t, 45, 7, 130);
    // Records of a place only, with compressed time stamps a second apart, in blocks of 32.
    std::vector<uint8_t> block;
    for (uint8_t second = 0; second < 32; ++second) {
        // The top bit marks a compressed time stamp header, bits 5 and 6 give local type 1, and
        // the low five bits the second.
        block.push_back(static_cast<uint8_t>(0x80 | 1 << 5 | second));
        block.insert(block.end(), {0, 0, 0, 0x20, 0, 0, 0, 0x05});
    }
    // With the first record, one point more than a track log holds.
    const std::size_t compressed = ImportedWorkoutBuilder::kMaxPoints;
    std::vector<uint8_t> records;
    records.reserve((compressed / 32 + 1) * block.size());
    for (std::size_t i = 0; i < compressed / 32; ++i)
        records.insert(records.end(), block.begin(), block.end());
    // The kMaxPoints % 32 records left over, 9 bytes each: a header and eight data bytes.
    records.insert(records.end(), block.begin(),
                   block.begin() + static_cast<std::ptrdiff_t>(compressed % 32 * 9));
    b.raw(std::move(records));
    ImportedWorkout over;
    EXPECT_EQ(read_fit(b.file(), 0, over), kXmlImportTooManyPoints);
    // The message names the limit, so the user learns how many points fit.
    EXPECT_EQ(import_reason_text(kXmlImportTooManyPoints),
              "The workout has more points than a track log holds (" +
                  std::to_string(ImportedWorkoutBuilder::kMaxPoints) + ")");
}

}  // namespace
}  // namespace kestrun
