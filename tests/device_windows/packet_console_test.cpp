/*
 * Checks the packet console's text helpers with fixed inputs and no device: parsing typed command
 * bytes, fill values and read pauses; the hex dump of an 8 KB memory image and how pieces are
 * written into it; the end text of a full read; and the packet recorder's lines, captions and log
 * files.
 */
#include "stopwatch/packet_console.h"

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace kestrun {
namespace {

using Bytes = std::vector<uint8_t>;

// Hex digit pairs become bytes, and whitespace between pairs is skipped. At the first pair that is
// not hex, parsing stops and keeps the bytes before it, still kOk if at least one byte was read.
// Five bytes give kTooLong but are still returned, so four is the most a command may have.
TEST(CommandText, ParsesPairsAndStopsAtTheFirstBadOne) {
    struct Case {
        const char* text;
        CommandCheck check;
        Bytes bytes;
    };
    const Case cases[] = {
        {"02 00 10 08", CommandCheck::kOk, {0x02, 0x00, 0x10, 0x08}},
        {"0200 1008", CommandCheck::kOk, {0x02, 0x00, 0x10, 0x08}},
        {"\t02\r\n0a 1F  ", CommandCheck::kOk, {0x02, 0x0A, 0x1F}},
        {"02 0G 10", CommandCheck::kOk, {0x02}},
        {"02 00 10 08 01", CommandCheck::kTooLong, {0x02, 0x00, 0x10, 0x08, 0x01}},
        {"", CommandCheck::kEmpty, {}},
        {"zz", CommandCheck::kNoByte, {}},
        {"   ", CommandCheck::kNoByte, {}},
        {"0", CommandCheck::kNoByte, {}},  // one digit is no pair
        {"01 2", CommandCheck::kOk, {0x01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes bytes;
        EXPECT_EQ(check_command(c.text, bytes), c.check);
        EXPECT_EQ(bytes, c.bytes);
    }
    // A long text is cut at 64 bytes.
    EXPECT_EQ(parse_command_bytes(std::string(300, 'a')).size(), kMaxCommandBytes);
}

TEST(FillAndPause, TypedValuesAreReadSafely) {
    struct FillCase {
        const char* text;
        std::optional<uint8_t> value;
    };
    // An optional 0x prefix and spaces around the value are accepted, and "1FF" keeps its low byte
    // 0xFF; spaces inside the value, a bare prefix or a sign give no value.
    const FillCase fills[] = {
        {"a5", 0xA5},          {"A5", 0xA5},         {" 0x7f ", 0x7F},
        {"1FF", 0xFF},         {"0", 0x00},          {"zz", std::nullopt},
        {"5 5", std::nullopt}, {"0x", std::nullopt}, {"-1", std::nullopt},
    };
    for (const FillCase& c : fills) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_fill_value(c.text), c.value);
    }
    // Leading digits are taken, so "7ms" gives 7; no digits or a minus sign give 0, and huge
    // values are capped at 60000.
    EXPECT_EQ(parse_read_pause("25"), 25);
    EXPECT_EQ(parse_read_pause("7ms"), 7);
    EXPECT_EQ(parse_read_pause("x"), 0);
    EXPECT_EQ(parse_read_pause("-3"), 0);
    EXPECT_EQ(parse_read_pause("99999999999999"), 60000);
}

TEST(MemoryImageText, DumpLinesAndPieces) {
    MemoryImage image{};
    image.fill(0xA5);
    const std::string dump = hex_dump(image);
    // Each line is 30 characters (a four-digit address, a dash, eight bytes, CRLF), and 1024 lines
    // of 8 bytes cover 8192 bytes, the last starting at 1FF8.
    EXPECT_EQ(dump.size(), 1024u * 30);
    EXPECT_EQ(dump.substr(0, 30), "0000-A5 A5 A5 A5 A5 A5 A5 A5\r\n");
    EXPECT_EQ(dump.substr(dump.size() - 30), "1FF8-A5 A5 A5 A5 A5 A5 A5 A5\r\n");

    const Bytes piece(40, 0x11);
    // At 0x1FE0 only 32 of the 40 bytes lie below 0x2000, so the rest is dropped; 0x1FDF, just
    // before the piece, keeps its fill.
    apply_memory_piece(image, 0x1FE0, piece);  // the last piece of a read: 32 bytes fit
    EXPECT_EQ(image[0x1FDF], 0xA5);
    EXPECT_EQ(image[0x1FFF], 0x11);
    apply_memory_piece(image, 0x2000, piece);  // past the end: nothing
    EXPECT_EQ(image[0], 0xA5);
}

TEST(FullReadEnd, StoppedReadIsNotReportedAsCompleted) {
    // A default end, not stopped, reads as completed; a stopped end prints its address and error
    // code as four hex digits.
    EXPECT_EQ(full_read_end_text({}), "Read 8k EEPROM is completed !");
    EXPECT_EQ(full_read_end_text({true, 0x0168, 0x1230}),
              "Read 8k EEPROM stopped at address 0x0168, error code = 0x1230 !\r\n"
              "The bytes read so far are kept.");
}

TEST(PacketRecorder, LinesTotalsCaptionsAndFiles) {
    PacketRecorder recorder;
    EXPECT_EQ(recorder.text_caption(), "Save txt (0)");
    EXPECT_EQ(recorder.binary_caption(), "Save bin (0,0)");
    recorder.add_sent(Bytes{0x00, 0x01, 0x64, 0x65});
    recorder.add_received(Bytes{0x00, 0x01, 0x65, 0x66}, true);
    // The flag marks a passed or failed checksum; the binary caption counts sent and received
    // bytes, here 4 and 8.
    recorder.add_received(Bytes{0x01, 0x01, 0x65, 0x00}, false);
    EXPECT_EQ(recorder.text_lines(),
              (std::vector<std::string>{"TX : 00 01 64 65 ", "RX : 00 01 65 66  [CS OK]",
                                        "RX : 01 01 65 00  [CS FAIL]"}));
    EXPECT_EQ(recorder.text_caption(), "Save txt (3)");
    EXPECT_EQ(recorder.binary_caption(), "Save bin (4,8)");

    testing::TempDir dir;
    ASSERT_EQ(recorder.write_text_log(dir.file("log.txt")), 0);
    EXPECT_EQ(testing::text_of(dir.file("log.txt")),
              "TX : 00 01 64 65 \nRX : 00 01 65 66  [CS OK]\nRX : 01 01 65 00  [CS FAIL]\n");
    // The binary log of received packets joins their bytes with nothing in between.
    ASSERT_EQ(recorder.write_binary_log(dir.file("rx.bin"), PacketRecorder::Direction::kReceived),
              0);
    EXPECT_EQ(testing::read_bytes(dir.file("rx.bin")),
              (Bytes{0x00, 0x01, 0x65, 0x66, 0x01, 0x01, 0x65, 0x00}));
    // A folder that does not exist makes the write fail with -1.
    EXPECT_EQ(recorder.write_text_log(dir.file("missing/log.txt")), -1);

    recorder.clear();
    EXPECT_EQ(recorder.binary_caption(), "Save bin (0,0)");
    EXPECT_TRUE(recorder.entries().empty());
}

}  // namespace
}  // namespace kestrun
