/*
 * Checks the lap CSV export and the export commands around it. Helpers build a Workout from
 * cumulative split times and decode the written UTF-16LE file back to ASCII. The tests then
 * compare the written bytes, the lap and total rows and the result codes, and check that no export
 * writes onto its source file. Each test writes into its own fixture's TempDir, so files from one
 * test are never seen by another.
 */
#include "export/lap_export.h"
#include "export/workout_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace kestrun {
namespace {

using kestrun::testing::hex_diff;
using kestrun::testing::read_bytes;

LapRecord lap(uint8_t h, uint8_t m, uint8_t s, uint8_t bcd) {
    LapRecord l;
    l.set_split(h, m, s, bcd);
    return l;
}

// Every workout starts at 2011/02/07 08:25:50, which is the Date row the tests expect. The
// summary's lap count is set to the number of laps added, so an empty list gives a count of 0 and
// the output without totals.
Workout workout_with(std::initializer_list<LapRecord> laps) {
    Workout w;
    w.summary.set_start(11, 2, 7, 8, 25, 50);
    for (const LapRecord& l : laps)
        w.add_lap(l);
    w.summary.set_lap_count(static_cast<uint8_t>(laps.size()));
    return w;
}

// Builds the expected file bytes: the mark FF FE, then each ASCII character as its low byte
// followed by a zero high byte. This is UTF-16LE for characters below 0x80.
std::vector<uint8_t> utf16le_with_bom(const std::string& ascii) {
    std::vector<uint8_t> bytes{0xFF, 0xFE};
    for (char c : ascii) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

class LapExportTest : public ::testing::Test {
protected:
    // Writes the file, then keeps the low byte of each 2-byte unit that follows the mark. This
    // gives the text back only while the output is ASCII; the i + 1 bound drops an odd trailing
    // byte.
    std::string written(const Workout& w) {
        std::string path = dir_.file("laps.csv");
        EXPECT_EQ(write_lap_csv(&w, path), kLapCsvWritten);
        std::vector<uint8_t> bytes = read_bytes(path);
        std::string text;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char>(bytes[i]);
        return text;
    }
    kestrun::testing::TempDir dir_;
};

// Each lap time is the difference of consecutive splits: 0:10:10.44 - 0:05:12.34 = 0:04:58.10. The
// total is the last split. The average is 610.44 s / 2 = 305.22 s, shown as 00:05:05.22. The fast
// lap is printed without hours when it is under an hour.
TEST_F(LapExportTest, WorkedExampleByteForByte) {
    Workout w = workout_with({lap(0, 5, 12, 0x34), lap(0, 10, 10, 0x44)});
    std::string path = dir_.file("laps.csv");
    ASSERT_EQ(write_lap_csv(&w, path), kLapCsvWritten);
    std::vector<uint8_t> expected = utf16le_with_bom(
        "\"Date\"\t\"2011/02/07 08:25:50\"\r\n"
        "\r\n"
        "\"Lap\"\t\"Lap Time\"\t\"Split Time\"\r\n"
        "\"1\"\t\"0:05:12.34\"\t\"0:05:12.34\"\r\n"
        "\"2\"\t\"0:04:58.10\"\t\"0:10:10.44\"\r\n"
        "\r\n"
        "\"Total time\"\t\"00:10:10.44\"\r\n"
        "\"Fast lap\"\t\"2 ( 04:58.10 )\"\r\n"
        "\"Avg. lap time\"\t\"00:05:05.22\"\r\n");
    std::vector<uint8_t> actual = read_bytes(path);
    EXPECT_EQ(actual, expected) << hex_diff(expected, actual);
}

TEST_F(LapExportTest, FastestLapTiesHoursAndClampedHundredths) {
    // Both laps last 1:00.00, and the later lap, 2, is named, so a tie goes to the later lap.
    std::string equal = written(workout_with({lap(0, 1, 0, 0x00), lap(0, 2, 0, 0x00)}));
    EXPECT_NE(equal.find("\"Fast lap\"\t\"2 ( 01:00.00 )\""), std::string::npos);

    // The lap times are 1:00:00.00 and 1:00:00.01, so lap 1 wins and is shown with its hours.
    std::string hour = written(workout_with({lap(1, 0, 0, 0x00), lap(2, 0, 0, 0x01)}));
    EXPECT_NE(hour.find("\"Fast lap\"\t\"1 ( 01:00:00.00 )\""), std::string::npos);

    // Lap 2 lasts 2:00:00.00 - 0:59:59.99 = 1:00:00.01, so lap 1 wins and is shown in the short
    // form without hours.
    std::string short_form = written(workout_with({lap(0, 59, 59, 0x99), lap(2, 0, 0, 0x00)}));
    EXPECT_NE(short_form.find("\"Fast lap\"\t\"1 ( 59:59.99 )\""), std::string::npos);

    // The hundredths byte 0x9A is out of range and prints as .99 in both columns.
    std::string clamped = written(workout_with({lap(0, 0, 1, 0x9A)}));
    EXPECT_NE(clamped.find("\"1\"\t\"0:00:01.99\"\t\"0:00:01.99\""), std::string::npos);
}

// The second split, 0:00:59.80, lies before the first, 0:01:01.23, so lap 2 counts as zero. Lap 3
// is measured from 0:01:01.23: 1:30.05 - 1:01.23 = 0:28.82. The average is 90.05 s / 3 = 30.016 s,
// shown as 30.01, so hundredths are cut rather than rounded.
TEST_F(LapExportTest, ASplitRunningBackwardsIsALapOfNoTime) {
    std::string text =
        written(workout_with({lap(0, 1, 1, 0x23), lap(0, 0, 59, 0x80), lap(0, 1, 30, 0x05)}));
    EXPECT_NE(text.find("\"2\"\t\"0:00:00.00\"\t\"0:00:59.80\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"3\"\t\"0:00:28.82\"\t\"0:01:30.05\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Total time\"\t\"00:01:30.05\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"Avg. lap time\"\t\"00:00:30.01\""), std::string::npos) << text;
}

// With no laps, only the table header and the blank line appear, and each total reads ---.
TEST_F(LapExportTest, WorkoutWithoutLapsHasNoTotals) {
    EXPECT_EQ(written(workout_with({})),
              "\"Date\"\t\"2011/02/07 08:25:50\"\r\n\r\n"
              "\"Lap\"\t\"Lap Time\"\t\"Split Time\"\r\n\r\n"
              "\"Total time\"\t\"---\"\r\n"
              "\"Fast lap\"\t\"---\"\r\n"
              "\"Avg. lap time\"\t\"---\"\r\n");
}

TEST_F(LapExportTest, ResultsAndTheExportCommand) {
    Workout w = workout_with({lap(0, 5, 12, 0x34)});
    // A null workout or an empty path is refused before any file is opened. A directory that does
    // not exist gives kLapCsvCannotWrite instead.
    EXPECT_EQ(write_lap_csv(nullptr, dir_.file("x.csv")), kLapCsvBadArguments);
    EXPECT_EQ(write_lap_csv(&w, ""), kLapCsvBadArguments);
    EXPECT_EQ(write_lap_csv(&w, dir_.file("none/x.csv")), kLapCsvCannotWrite);

    const std::string selected = dir_.file("20110207082550.tkl");
    kestrun::testing::write_bytes(selected, {1, 2, 3});
    // The proposed name drops the directory and the extension of the selected file.
    EXPECT_EQ(export_proposed_name(selected), "20110207082550");

    // The extension is matched without regard to case: a .CSV target still gets the lap CSV.
    EXPECT_EQ(export_workout_file(selected, dir_.file("out.CSV"), &w).csv_result, kLapCsvWritten);
    EXPECT_TRUE(kestrun::testing::file_exists(dir_.file("out.CSV")));

    // A .txt target writes nothing and reports text id 0.
    LapExportResult txt = export_workout_file(selected, dir_.file("out.txt"), &w);
    EXPECT_EQ(txt.status_text_id, 0);
    EXPECT_FALSE(kestrun::testing::file_exists(dir_.file("out.txt")));

    // A target with the source's .tkl extension gets a byte copy of the source rather than a CSV,
    // reported as 220. A missing source gives 221.
    kestrun::testing::write_bytes(dir_.file("copy.tkl"), {9});
    EXPECT_EQ(export_workout_file(selected, dir_.file("copy.tkl"), &w).status_text_id, 220);
    EXPECT_EQ(read_bytes(dir_.file("copy.tkl")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(export_workout_file(dir_.file("gone.tkl"), dir_.file("c2.tkl"), &w).status_text_id,
              221);

    // Onto itself, by its own name or through a link with another extension, nothing is written.
    ASSERT_EQ(::symlink(selected.c_str(), dir_.file("self.csv").c_str()), 0);
    for (const std::string& target : {selected, dir_.file("self.csv")}) {
        EXPECT_EQ(export_workout_file(selected, target, &w).status_text_id, 30503) << target;
        EXPECT_EQ(read_bytes(selected), (std::vector<uint8_t>{1, 2, 3}));
    }

    // A .ss source is not exported as laps: csv_result is 1 and no CSV file appears.
    const std::string summary_file = dir_.file("20110207082550.ss");
    kestrun::testing::write_bytes(summary_file, {1});
    EXPECT_EQ(export_workout_file(summary_file, dir_.file("ss.csv"), &w).csv_result, 1);
    EXPECT_FALSE(kestrun::testing::file_exists(dir_.file("ss.csv")));
}

// export_workout refuses, with the source left unchanged, a target that is the source itself or a
// symlink to it. export_result_text_id maps that result to the same 30503 that export_workout_file
// reports.
TEST_F(LapExportTest, ExportDispatcherNeverWritesOntoItsSource) {
    const std::string source = dir_.file("20110207082550.tkl");
    kestrun::testing::write_bytes(source, {1, 2, 3});
    ASSERT_EQ(::symlink(source.c_str(), dir_.file("link.csv").c_str()), 0);
    for (const std::string& target : {source, dir_.file("link.csv")}) {
        int result = export_workout(source, target, WorkoutExportOptions{});
        EXPECT_EQ(result, kExportOntoItself) << target;
        EXPECT_EQ(export_result_text_id(result), 30503);
        EXPECT_EQ(read_bytes(source), (std::vector<uint8_t>{1, 2, 3}));
    }
    // A FIFO is not a regular file, and opening one for writing would wait for a reader. This test
    // therefore only finishes if the FIFO is refused before it is opened.
    ASSERT_EQ(::mkfifo(dir_.file("pipe.csv").c_str(), 0644), 0);
    const int result = export_workout(source, dir_.file("pipe.csv"), WorkoutExportOptions{});
    EXPECT_EQ(result, kExportNotRegular);
    EXPECT_EQ(export_result_text_id(result), 30507);
}

}  // namespace
}  // namespace kestrun
