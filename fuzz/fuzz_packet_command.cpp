// Feeds arbitrary text to the packet dialog's typed fields: the command, "Fill" and the read
// pause; a command that passes is shown as the dialog shows reports.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "stopwatch/packet_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<uint8_t> parsed = parse_command_bytes(text);
    if (parsed.size() > kMaxCommandBytes)
        __builtin_trap();
    std::vector<uint8_t> bytes;
    if (check_command(text, bytes) == CommandCheck::kOk) {
        if (bytes.empty() || bytes.size() > kMaxRawCommandBytes)
            __builtin_trap();
        report_hex_text(bytes);
    }
    report_hex_text(parsed);
    parse_fill_value(text);
    if (parse_read_pause(text) < 0)
        __builtin_trap();
    return 0;
}
