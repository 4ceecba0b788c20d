/*
 * Holds the packet dialog's logic that needs no window. It parses typed commands, fill values and
 * pauses, formats reports and memory as hex text, and merges full-read pieces into a memory image.
 * PacketRecorder keeps a text line and a byte entry for each report side by side, plus running
 * byte totals per direction that feed the save captions. clear resets all four together.
 */
#include "stopwatch/packet_console.h"

#include <algorithm>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {

// Gives the value of one hex digit in either case, or -1 for anything else; callers treat -1 as
// the end of the input or as a rejection.
int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool is_separator(char c) {
    return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

}  // namespace

std::vector<uint8_t> parse_command_bytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && is_separator(text[i]))
            ++i;
    };
    skip();
    // The i + 2 bound leaves a lone trailing digit unread, so "64 0" yields only 0x64.
    while (i + 2 <= text.size() && bytes.size() < kMaxCommandBytes) {
        const int high = hex_digit(text[i]);
        const int low = hex_digit(text[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
        i += 2;
        skip();
    }
    return bytes;
}

// bytes is cleared first, so an empty text leaves it empty. The size test runs before the empty
// test: "01 02 03 04 05" gives kTooLong with five bytes left in bytes, while "zz" gives kNoByte.
CommandCheck check_command(std::string_view text, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (text.empty())
        return CommandCheck::kEmpty;
    bytes = parse_command_bytes(text);
    if (bytes.size() > kMaxRawCommandBytes)
        return CommandCheck::kTooLong;
    if (bytes.empty())
        return CommandCheck::kNoByte;
    return CommandCheck::kOk;
}

std::string report_hex_text(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
        text += ' ';
    }
    return text;
}

std::optional<uint8_t> parse_fill_value(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && is_separator(text[begin]))
        ++begin;
    while (end > begin && is_separator(text[end - 1]))
        --end;
    // A 0x prefix is dropped only when a digit follows it, so "0x" alone is read as the digits 0
    // and x and rejected.
    if (end - begin > 2 && text[begin] == '0' && (text[begin + 1] == 'x' || text[begin + 1] == 'X'))
        begin += 2;
    if (begin == end)
        return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const int digit = hex_digit(text[i]);
        if (digit < 0)
            return std::nullopt;
        // Masking at each step keeps only the last two digits: "123" gives 0x23, and "1FF" gives
        // 0xFF.
        value = (value << 4 | static_cast<unsigned>(digit)) & 0xFF;
    }
    return static_cast<uint8_t>(value);
}

int parse_read_pause(std::string_view text) {
    // strtol needs a terminated string, hence the copy. It skips leading blanks and stops at the
    // first non-digit, so "250ms" gives 250 and "abc" gives 0.
    const std::string copy(text);
    const long value = std::strtol(copy.c_str(), nullptr, 10);
    if (value < 0)
        return 0;
    // A minute between two 40-byte reads is already far more than any clip needs.
    return static_cast<int>(std::min(value, 60000L));
}

std::string hex_dump(const MemoryImage& image) {
    std::string text;
    // Each line is exactly 30 characters (5 for the offset and dash, 23 for the eight bytes, 2 for
    // CR LF), so this reserves the whole dump up front.
    text.reserve(image.size() / 8 * 30);
    for (std::size_t offset = 0; offset < image.size(); offset += 8) {
        const uint8_t* b = &image[offset];
        text += format_text("%04X-%02X %02X %02X %02X %02X %02X %02X %02X\r\n",
                            static_cast<unsigned>(offset), b[0], b[1], b[2], b[3], b[4], b[5], b[6],
                            b[7]);
    }
    return text;
}

void apply_memory_piece(MemoryImage& image, uint16_t address, std::span<const uint8_t> bytes) {
    // An address past the image is ignored. Otherwise the copy is cut at the end of the image, so
    // 40 bytes arriving 32 bytes before the end copy only 32.
    if (address >= image.size())
        return;
    const std::size_t count = std::min(bytes.size(), image.size() - address);
    std::copy_n(bytes.begin(), count, image.begin() + address);
}

std::string full_read_end_text(const FullReadEnd& end) {
    if (!end.stopped)
        return GetText(kStrRead8kCompleted);
    return format_text(GetText(kStrRead8kStopped).c_str(), static_cast<unsigned>(end.address),
                       static_cast<unsigned>(end.error_code));
}

void PacketRecorder::add_sent(std::span<const uint8_t> bytes) {
    lines_.push_back("TX : " + report_hex_text(bytes));
    // The text line and the byte entry are pushed together, so lines_ and entries_ keep the same
    // length and order.
    entries_.push_back({Direction::kSent, {bytes.begin(), bytes.end()}});
    sent_total_ += bytes.size();
}

void PacketRecorder::add_received(std::span<const uint8_t> bytes, bool checksum_ok) {
    // The checksum verdict goes only into the text line; the entry and the total keep the bytes
    // whether the checksum matched or not.
    lines_.push_back("RX : " + report_hex_text(bytes) + " [CS " + (checksum_ok ? "OK]" : "FAIL]"));
    entries_.push_back({Direction::kReceived, {bytes.begin(), bytes.end()}});
    received_total_ += bytes.size();
}

void PacketRecorder::clear() {
    lines_.clear();
    entries_.clear();
    sent_total_ = 0;
    received_total_ = 0;
}

std::string PacketRecorder::text_caption() const {
    return format_text(GetText(kStrSaveTextLog).c_str(), static_cast<int>(lines_.size()));
}

std::string PacketRecorder::binary_caption() const {
    return format_text(GetText(kStrSaveBinaryLog).c_str(), static_cast<int>(sent_total_),
                       static_cast<int>(received_total_));
}

int PacketRecorder::write_text_log(const std::string& path) const {
    std::string text;
    for (const std::string& line : lines_) {
        text += line;
        text += '\n';
    }
    // Any nonzero result of the atomic write collapses to -1.
    return write_file_atomically(path, std::string_view(text)) == 0 ? 0 : -1;
}

int PacketRecorder::write_binary_log(const std::string& path, Direction direction) const {
    std::vector<uint8_t> bytes;
    // The bytes of one direction are joined in arrival order with no boundary between reports, so
    // report lengths cannot be recovered from the file.
    for (const Entry& entry : entries_) {
        if (entry.direction == direction)
            bytes.insert(bytes.end(), entry.bytes.begin(), entry.bytes.end());
    }
    return write_file_atomically(path, std::span<const uint8_t>(bytes)) == 0 ? 0 : -1;
}

}  // namespace kestrun
