#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stopwatch/full_read.h"
#include "stopwatch/stopwatch_memory.h"

// The rules of the packet dialog that do not need a window: the typed command, the hex texts of
// reports, the text and binary packet logs, and the 8 KB memory image with its hex dump.
namespace kestrun {

constexpr std::size_t kMaxCommandBytes = 64;
constexpr std::size_t kMaxRawCommandBytes = 4;

// Reads pairs of hexadecimal digits, skipping blanks, tabs and line ends between them; stops at
// the first pair that is not two hexadecimal digits and at 64 bytes.
std::vector<uint8_t> parse_command_bytes(std::string_view text);

enum class CommandCheck {
    kOk,
    kEmpty,    // "Pls. enter the CMD string !"
    kTooLong,  // more than 4 bytes: the input-packet warning
    kNoByte,   // "No valid input data !"
};
CommandCheck check_command(std::string_view text, std::vector<uint8_t>& bytes);

// "64 03 " for the bytes 64 03: two upper-case digits and a blank per byte.
std::string report_hex_text(std::span<const uint8_t> bytes);

// The value typed for "Fill": a hexadecimal number whose low 8 bits fill the image; none when the
// text is not a hexadecimal number.
std::optional<uint8_t> parse_fill_value(std::string_view text);
// The pause typed for "Read 8kB", read as "%d": its leading number, 0 when there is none or it is
// negative.
int parse_read_pause(std::string_view text);

using MemoryImage = std::array<uint8_t, kStopwatchMemorySize>;

// 1024 lines "%04X-%02X %02X %02X %02X %02X %02X %02X %02X\r\n", one per 8 bytes.
std::string hex_dump(const MemoryImage& image);
// Copies a piece of a full read into the image; a piece past the end is cut there.
void apply_memory_piece(MemoryImage& image, uint16_t address, std::span<const uint8_t> bytes);
// What the dialog says when a full read ended: "Read 8k EEPROM is completed !", or that the read
// stopped, with the address and the error code.
std::string full_read_end_text(const FullReadEnd& end);

// The text log and the binary log of the reports copied while packet logging is on.
class PacketRecorder {
public:
    enum class Direction { kSent, kReceived };
    struct Entry {
        Direction direction;
        std::vector<uint8_t> bytes;
    };

    void add_sent(std::span<const uint8_t> bytes);
    void add_received(std::span<const uint8_t> bytes, bool checksum_ok);
    void clear();

    const std::vector<std::string>& text_lines() const { return lines_; }
    const std::vector<Entry>& entries() const { return entries_; }
    std::size_t sent_total() const { return sent_total_; }
    std::size_t received_total() const { return received_total_; }
    // "Save txt (%d)" and "Save bin (%d,%d)" in the current language.
    std::string text_caption() const;
    std::string binary_caption() const;

    // Every line followed by a line break. 0 written; -1 the file could not be written.
    int write_text_log(const std::string& path) const;
    // The bytes of every entry of one direction, in order, without separators.
    int write_binary_log(const std::string& path, Direction direction) const;

private:
    std::vector<std::string> lines_;
    std::vector<Entry> entries_;
    std::size_t sent_total_ = 0;
    std::size_t received_total_ = 0;
};

}  // namespace kestrun
