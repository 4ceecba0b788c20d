#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/message.h"
#include "stopwatch/download.h"

// The packet dialog's read of the whole 8 KB stopwatch memory in 40-byte pieces.
namespace kestrun {

// Waits the pause; true when a stop was asked meanwhile.
using StopAwarePause = std::function<bool(std::chrono::milliseconds)>;

// Posts 4057 "Read EEPROM 0x%04X" before each piece and 4061 with each piece (bytes, wparam the
// address); on a failed read 4057 "Error code = 0x%04X" and the loop ends. Always ends with 4061
// lparam 1 (see FullReadEnd), except when a stop request ended it.
void run_full_read(const MemoryReader& read, MessageSink& owner, std::chrono::milliseconds pause,
                   const StopAwarePause& wait);

// The end of a full read as its last 4061 tells it: wparam 0 when every piece was read, else the
// failed piece's address in the low 16 bits, its error code in the next 16 and bit 32 set.
struct FullReadEnd {
    bool stopped = false;  // a piece failed; the pieces before it were delivered
    uint16_t address = 0;
    uint16_t error_code = 0;
};
Message make_full_read_end(const FullReadEnd& end);
FullReadEnd read_full_read_end(const Message& message);

}  // namespace kestrun
