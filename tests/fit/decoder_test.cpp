// The FIT decoder against files from real devices and their record lists, and against small files
// that use the corners of the format.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "fit_builder.h"
#include "workout/fit_crc.h"
#include "workout/fit_decoder.h"
#include "workout/fit_messages.h"

namespace kestrun {
namespace {

using namespace fit_testing;

const std::string kData = KESTRUN_FIT_TESTDATA;

// A handler that counts begin_file calls and keeps every message's global number. It parses record
// messages with one FitDistanceSum shared across them, and message always returns true.
struct Collected : FitHandler {
    int files = 0;
    std::vector<uint16_t> globals;
    std::vector<FitRecordValues> records;
    std::vector<std::size_t> record_field_counts;
    FitDistanceSum sum;

    void begin_file() override { ++files; }
    bool message(const FitMessage& m) override {
        globals.push_back(m.global);
        if (m.global == kFitRecordMessage) {
            records.push_back(parse_fit_record(m, sum));
            record_field_counts.push_back(m.fields.size());
        }
        return true;
    }
};

// Skips the header line and splits each following line at every comma; cells are not unquoted.
std::vector<std::vector<std::string>> csv_rows(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // the column names
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream cells_in(line);
        for (std::string cell; std::getline(cells_in, cell, ',');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// "Sun Jun 11 07:32:51 PDT 2017" in FIT seconds.
uint32_t pacific_daylight_time(const std::string& text) {
    static const std::string kMonths = "JanFebMarAprMayJunJulAugSepOctNovDec";
    // find gives the month's offset in the 36-letter string, and dividing by 3 and adding 1 gives
    // a month from 1 to 12. For example, "Jun" is at 15, which gives 6.
    const int month = static_cast<int>(kMonths.find(text.substr(4, 3)) / 3) + 1;
    const int day = std::stoi(text.substr(8, 2));
    const int hour = std::stoi(text.substr(11, 2));
    const int minute = std::stoi(text.substr(14, 2));
    const int second = std::stoi(text.substr(17, 2));
    EXPECT_EQ(text.substr(20, 3), "PDT");
    const int year = std::stoi(text.substr(24, 4));
    // PDT is seven hours behind UTC. For example, 07:32:51 PDT becomes 14:32:51 UTC, the time in
    // the walk's library name 20170611143251.
    return fit_time(year, month, day, hour, minute, second) + 7 * 3600;
}

TEST(FitCrc, IsTheCrc16OfTheFormat) {
    const std::string check = "123456789";
    // 0xBB3D is the well-known check value of the reflected 0x8005 CRC-16 over these nine digits
    // when started from 0.
    EXPECT_EQ(fit_crc16(0, reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xBB3D);
}

// The list gives times as local PDT strings, which pacific_daylight_time turns back into FIT
// seconds before each record is compared field by field.
TEST(FitDecoder, EveryRecordOfAWalkAsItsListGivesIt) {
    Collected c;
    ASSERT_EQ(decode_fit_file(kData + "/garmin-fenix-5-walk.fit", c), kFitOk);
    const auto rows = csv_rows(kData + "/garmin-fenix-5-walk-records.csv");
    ASSERT_EQ(c.records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const FitRecordValues& r = c.records[i];
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(r.time, pacific_daylight_time(row[0]));
        EXPECT_EQ(r.heart_rate, std::stoi(row[1]));
        EXPECT_EQ(r.cadence, std::stoi(row[2]));
        EXPECT_NEAR(r.speed, std::stod(row[3]), 1e-9);
        EXPECT_NEAR(r.distance, std::stod(row[4]), 1e-9);
        ASSERT_TRUE(r.has_position);
        EXPECT_EQ(r.latitude, std::stol(row[5]));
        EXPECT_EQ(r.longitude, std::stol(row[6]));
        ASSERT_TRUE(r.has_altitude);
        EXPECT_NEAR(r.altitude, std::stod(row[7]), 1e-9);
    }
}

TEST(FitDecoder, EveryCompressedRecordAsItsListGivesIt) {
    Collected c;
    ASSERT_EQ(decode_fit_file(kData + "/compressed-speed-distance.fit", c), kFitOk);
    // The list leaves out the one record that has no field at all.
    std::vector<FitRecordValues> records;
    // record_field_counts is filled in step with records, so index i of both refers to the same
    // message.
    for (std::size_t i = 0; i < c.records.size(); ++i) {
        if (c.record_field_counts[i] > 0)
            records.push_back(c.records[i]);
    }
    const auto rows = csv_rows(kData + "/compressed-speed-distance-records.csv");
    ASSERT_EQ(records.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const FitRecordValues& r = records[i];
        SCOPED_TRACE("record " + std::to_string(i));
        EXPECT_EQ(r.time, std::stol(row[0]));
        EXPECT_EQ(r.heart_rate, std::stoi(row[1]));
        EXPECT_NEAR(r.speed, std::stod(row[2]), 1e-9);
        EXPECT_NEAR(r.distance, std::stod(row[3]), 1e-9);
        // A null cadence in the list is expected to come out of parse_fit_record as -1.
        EXPECT_EQ(r.cadence, row[4] == "null" ? -1 : std::stoi(row[4]));
        EXPECT_FALSE(r.has_position);
    }
}

TEST(FitDecoder, ChainedFilesEachBeginAnew) {
    Collected chain;
    EXPECT_EQ(decode_fit_file(kData + "/activity-settings.fit", chain), kFitOk);
    // activity-settings.fit holds two FIT files back to back: begin_file runs once for each, and
    // each has its own file_id.
    EXPECT_EQ(chain.files, 2);
    EXPECT_EQ(std::count(chain.globals.begin(), chain.globals.end(), kFitFileIdMessage), 2);

    Collected cut;
    EXPECT_EQ(decode_fit_file(kData + "/activity-settings-nodata.fit", cut), kFitTruncated);
}

TEST(FitDecoder, FieldsOfEveryKindAndOrder) {
    // Both byte orders, an array, a field whose size is no whole number of its type (read as
    // bytes), developer fields, invalid values and a text.
    const uint32_t t = fit_time(2020, 5, 17, 6, 0, 0);
    FitBuilder b;
    // The first definition is big-endian and adds developer fields of 2 and 5 bytes. Its field 2
    // is 3 bytes of a 2-byte type, which the decoder skips.
    b.define(0, kFitRecordMessage,
             {{253, 4, kUint32}, {0, 4, kSint32}, {1, 4, kSint32}, {3, 1, kUint8}, {2, 3, kUint16}},
             true, {2, 5});
    // 0x123456 fills the 3-byte field exactly, and the builder writes the developer bytes as
    // zeros.
    b.data(0, {t, static_cast<uint32_t>(semicircles(-33.5)),
               static_cast<uint32_t>(semicircles(151)), 140, 0x123456});
    b.define(
        1, kFitRecordMessage,
        {{253, 4, kUint32}, {0, 4, kSint32}, {1, 4, kSint32}, {3, 2, kUint8}, {9, 5, kString}});
    // 0x7FFFFFFF is the invalid sint32, so there is no latitude and therefore no position. Written
    // little-endian, 0xFF91 puts 0x91 first, and that first array value becomes the heart rate.
    b.data(1, {t + 1, 0x7FFFFFFF, 5, 0xFF91, 0});
    Collected c;
    ASSERT_EQ(decode_fit(b.file(), c), kFitOk);
    ASSERT_EQ(c.records.size(), 2u);
    EXPECT_EQ(c.records[0].time, t);
    EXPECT_EQ(c.records[0].latitude, semicircles(-33.5));
    EXPECT_EQ(c.records[0].longitude, semicircles(151));
    EXPECT_EQ(c.records[0].heart_rate, 140);
    EXPECT_FALSE(c.records[0].has_altitude);  // 3 bytes of a 2-byte type: skipped
    // An invalid latitude is no position, never a reading of 0; an array gives its first value.
    EXPECT_FALSE(c.records[1].has_position);
    EXPECT_EQ(c.records[1].heart_rate, 0x91);
}

TEST(FitDecoder, InvalidValueOfEachBaseType) {
    struct Case {
        uint8_t base_type;
        uint8_t size;
        uint64_t invalid;
        uint64_t valid;
    };
    // Each row gives a base type, its size, a value that must read as absent, and a value that
    // must read as present. In the rows whose absent value is 0, all ones is expected to be
    // present.
    const Case cases[] = {
        {0x00, 1, 0xFF, 0xFE},      {0x01, 1, 0x7F, 0x80},      {0x02, 1, 0xFF, 0},
        {0x83, 2, 0x7FFF, 0x8000},  {0x84, 2, 0xFFFF, 0},       {0x85, 4, 0x7FFFFFFF, 0x80000000},
        {0x86, 4, 0xFFFFFFFF, 0},   {0x0A, 1, 0, 0xFF},         {0x8B, 2, 0, 0xFFFF},
        {0x8C, 4, 0, 0xFFFFFFFF},   {0x0D, 1, 0xFF, 0},         {0x8E, 8, 0x7FFFFFFFFFFFFFFF, 1},
        {0x8F, 8, ~uint64_t{0}, 0}, {0x90, 8, 0, ~uint64_t{0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.base_type));
        FitBuilder b;
        // Each case is a message of global 7 with one field, number 1, whose signed_value(1) must
        // be empty for the first data message and filled for the second.
        b.define(0, 7, {{1, k.size, k.base_type}});
        b.data(0, {k.invalid}).data(0, {k.valid});
        struct Values : FitHandler {
            std::vector<bool> present;
            bool message(const FitMessage& m) override {
                present.push_back(m.signed_value(1).has_value());
                return true;
            }
        } values;
        ASSERT_EQ(decode_fit(b.file(), values), kFitOk);
        EXPECT_EQ(values.present, (std::vector<bool>{false, true}));
    }
}

TEST(FitDecoder, CompressedTimeStampsCountFromTheLastFullOne) {
    const uint32_t t = fit_time(2020, 5, 17, 6, 0, 0) | 0x1E;  // five bits at 30
    FitBuilder b;
    b.define(0, kFitRecordMessage, {{253, 4, kUint32}, {3, 1, kUint8}});
    b.define(1, kFitRecordMessage, {{3, 1, kUint8}});
    // Offsets are the low five bits of the time. 31 follows 30, giving t + 1. Then 2 is below 31,
    // so the bits rolled over: t + 1 - 31 + 32 + 2 = t + 4. A repeated 2 matches the low bits of t
    // + 4, so the time stays the same.
    b.data(0, {t, 100}).compressed(1, 31, {101}).compressed(1, 2, {102}).compressed(1, 2, {103});
    Collected c;
    // file(false) writes the 12-byte header, which has no header CRC.
    ASSERT_EQ(decode_fit(b.file(false), c), kFitOk);
    ASSERT_EQ(c.records.size(), 4u);
    EXPECT_EQ(c.records[1].time, t + 1);
    EXPECT_EQ(c.records[2].time, t + 4);  // the offset rolled over
    EXPECT_EQ(c.records[3].time, t + 4);
}

}  // namespace
}  // namespace kestrun
