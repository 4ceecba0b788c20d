/*
 * Reads the stopwatch's whole memory in pieces of at most kMaxReadCount bytes through a reader
 * supplied by the caller. Before each piece it posts a progress text to the owner, and after each
 * piece it posts the piece's bytes. It ends with a packed end message, unless a stop cut it short.
 * make_full_read_end and read_full_read_end encode and decode that end message and must stay in
 * step.
 */
#include "stopwatch/full_read.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "stopwatch/link_messages.h"
#include "stopwatch/stopwatch_memory.h"

namespace kestrun {

namespace {

std::string hex_text(const char* pattern, unsigned value) {
    char text[48];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

}  // namespace

void run_full_read(const MemoryReader& read, MessageSink& owner, std::chrono::milliseconds pause,
                   const StopAwarePause& wait) {
    std::size_t done = 0;
    FullReadEnd end;
    while (done < kStopwatchMemorySize) {
        // The last piece is cut to what remains: 100 bytes left gives a piece of 40, and 20 left
        // gives 20.
        const auto piece =
            static_cast<uint8_t>(std::min<std::size_t>(kStopwatchMemorySize - done, kMaxReadCount));
        const auto address = static_cast<uint16_t>(done);
        owner.post(make_message(kMsgFullReadText, 0, 0, hex_text("Read EEPROM 0x%04X", address)));
        std::vector<uint8_t> bytes(piece);
        const ReadResult result = read(address, piece, bytes.data());
        if (result.result != 0) {
            // An aborted read means a stop was asked, so the function returns without the end
            // message and the owner gets neither a completion nor a failure.
            if (result.error_code == kReadErrorAborted)
                return;
            owner.post(make_message(kMsgFullReadText, 0, 0,
                                    hex_text("Error code = 0x%04X", result.error_code)));
            end = FullReadEnd{true, address, result.error_code};
            break;
        }
        owner.post(make_message(kMsgFullReadPiece, address, 0, std::move(bytes)));
        done += piece;
        if (pause.count() > 0 && wait(pause))
            return;
    }
    owner.post(make_full_read_end(end));
}

Message make_full_read_end(const FullReadEnd& end) {
    // Bit 32 marks a stop even when address and error code are both zero. For example, address
    // 0x0028 with error 0x1230 packs to 0x112300028.
    const int64_t where =
        end.stopped ? (static_cast<int64_t>(end.error_code) << 16 | end.address | 1LL << 32) : 0;
    return make_message(kMsgFullReadPiece, where, 1);
}

FullReadEnd read_full_read_end(const Message& message) {
    FullReadEnd end;
    // Piece messages (lparam 0) and a clean end (wparam 0) both decode as not stopped.
    if (message.id != kMsgFullReadPiece || message.lparam != 1 || message.wparam == 0)
        return end;
    end.stopped = true;
    end.address = static_cast<uint16_t>(message.wparam & 0xFFFF);
    end.error_code = static_cast<uint16_t>((message.wparam >> 16) & 0xFFFF);
    return end;
}

}  // namespace kestrun
