/*
 * Reads the stopwatch memory through a MemoryReader on the download thread and fills a
 * SessionTable, reporting progress, log lines and the end to the owner as posted messages.
 * run_download reads the identification bytes and scans the directory slots. It then follows each
 * session's chain of lap blocks through read_session_laps, whose outcome decides whether a notice
 * is posted or the run ends silently. The identification bytes are the only state kept between
 * calls. A mutex guards them so that stopwatch_identification can read them while a download
 * writes them.
 */
#include "stopwatch/download.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "platform/byte_order.h"
#include "stopwatch/diagnostics.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/stopwatch_memory.h"

namespace kestrun {

namespace {

// Function-local statics are created on first use, so the mutex and the bytes exist before any
// download or reader needs them.
std::mutex& identification_mutex() {
    static std::mutex mutex;
    return mutex;
}

std::array<uint8_t, 4>& identification() {
    static std::array<uint8_t, 4> bytes{};
    return bytes;
}

std::string format(const char* pattern, int a, int b) {
    char text[96];
    // snprintf cuts the text at 95 characters plus the terminator.
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

enum class LapsOutcome { kRead, kFailed, kAborted, kClipGone };

LapsOutcome failed_laps(const ReadResult& result) {
    // A stop request wins over the device state. Otherwise device_gone decides between a lost clip
    // and an ordinary failed read.
    if (result.error_code == kReadErrorAborted)
        return LapsOutcome::kAborted;
    return result.device_gone ? LapsOutcome::kClipGone : LapsOutcome::kFailed;
}

// Reads one session's chain of lap blocks into `laps`. Valid laps are kept up to the first
// invalid one; a failed read leaves none.
LapsOutcome read_session_laps(const MemoryReader& read, MessageSink& owner, uint16_t first_block,
                              std::vector<uint32_t>& laps) {
    uint16_t block = first_block;
    // A chain that comes back to a block it has visited would never end.
    std::set<uint16_t> visited;
    for (;;) {
        // A loop keeps the laps read so far and reports a normal read.
        if (!visited.insert(block).second) {
            stopwatch_diagnostic("Lap block chain loops !");
            return LapsOutcome::kRead;
        }
        uint8_t header[kLapBlockHeaderSize];
        ReadResult result = read(block, kLapBlockHeaderSize, header);
        if (result.result != 0) {
            laps.clear();
            return failed_laps(result);
        }
        // The block header holds the next block's address (0 ends the chain) and then the lap
        // count, both as little-endian 16-bit values.
        const uint16_t next = read_u16_le(header);
        const unsigned count = read_u16_le(header + 2);
        unsigned done = 0;
        while (done < count) {
            // Laps are read in pieces of at most kLapsPerPiece laps. A count of 2 × kLapsPerPiece
            // + 1 takes two full reads and one read of a single lap.
            const unsigned piece = std::min<unsigned>(count - done, kLapsPerPiece);
            uint8_t bytes[kLapsPerPiece * 4];
            // The address is cast to 16 bits, so it wraps past 0xFFFF.
            const auto address = static_cast<uint16_t>(block + kLapBlockHeaderSize + 4 * done);
            result = read(address, static_cast<uint8_t>(piece * 4), bytes);
            if (result.result != 0) {
                laps.clear();
                return failed_laps(result);
            }
            for (unsigned k = 0; k < piece; ++k) {
                const uint32_t lap = read_u32_le(bytes + 4 * k);
                // An invalid lap ends the whole chain, later blocks included, and the laps before
                // it are kept.
                if (!is_valid_lap(lap)) {
                    stopwatch_diagnostic("Invalid lap info is detected !");
                    return LapsOutcome::kRead;
                }
                laps.push_back(lap);
                owner.post(make_message(kMsgProgressStep));
            }
            done += piece;
        }
        if (next == 0)
            return LapsOutcome::kRead;
        block = next;
    }
}

}  // namespace

std::array<uint8_t, 4> stopwatch_identification() {
    std::lock_guard lock(identification_mutex());
    return identification();
}

void run_download(const MemoryReader& read, MessageSink& owner, SessionTable& table) {
    // The table is cleared first, so any early return leaves it empty.
    table.clear();

    // A failed read in the directory scan, or a clip gone in the laps, ends the download with the
    // reason for the user; a stop request ends it silently.
    auto fail_scan = [&owner](const ReadResult& result) {
        if (result.error_code == kReadErrorAborted)
            return;
        owner.post(make_message(kMsgTransferNotice, result.error_code == kReadErrorTimeout
                                                        ? kNoticeClipTimeout
                                                        : kNoticeUnreadableAnswer));
        owner.post(make_message(kMsgDownloadEnded, 0));
    };

    uint8_t id[4];
    ReadResult result = read(kIdentificationAddress, 4, id);
    // The identification is stored only when this read succeeds. After a failure, the bytes of the
    // previous download remain.
    if (result.result != 0)
        return fail_scan(result);
    {
        std::lock_guard lock(identification_mutex());
        std::copy(id, id + 4, identification().begin());
    }

    owner.post(make_message(kMsgProgressRange, 0, 300));
    owner.post(make_message(kMsgProgressPosition, 0));
    owner.post(make_message(kMsgProgressStep));

    std::vector<DirectoryEntry> entries;
    unsigned total_laps = 0;
    for (int i = 0; i < kDirectoryEntries; ++i) {
        const auto address = static_cast<uint16_t>(kDirectoryEntrySize * i);
        uint8_t mark[2];
        result = read(address, 2, mark);
        if (result.result != 0)
            return fail_scan(result);
        owner.post(make_message(kMsgProgressStep));
        // An unused slot has both mark bytes at 0xFF. Its progress step has already been posted,
        // so the bar moves once per slot either way.
        if (mark[0] == 0xFF && mark[1] == 0xFF)
            continue;
        uint8_t bytes[kDirectoryBytesRead];
        result = read(address, kDirectoryBytesRead, bytes);
        if (result.result != 0)
            return fail_scan(result);
        const DirectoryEntry entry = decode_directory_entry(bytes);
        total_laps += entry.lap_count;
        owner.post(
            make_message(kMsgLogLine, 0, 0,
                         format("Segment %d , Lap = %d", static_cast<int>(entry.session_number),
                                static_cast<int>(entry.lap_count))));
        entries.push_back(entry);
    }

    if (entries.empty()) {
        // No end message follows the no-session notice.
        owner.post(make_message(kMsgTransferNotice, kNoticeNoSession));
        return;
    }

    stopwatch_diagnostic(format("Total segments=%d , laps = %d", static_cast<int>(entries.size()),
                                static_cast<int>(total_laps)));
    // The second range puts the laps on top of the scan's 300. With 25 laps it becomes 0 to 325,
    // starting at position 300, and each lap's step moves it by one.
    owner.post(make_message(kMsgProgressRange, 0, static_cast<int64_t>(total_laps) + 300));
    owner.post(make_message(kMsgProgressPosition, 300));

    std::vector<StopwatchSession> sessions;
    sessions.reserve(entries.size());
    for (const DirectoryEntry& entry : entries) {
        StopwatchSession session;
        session.start = entry.start;
        const LapsOutcome outcome = read_session_laps(read, owner, entry.first_block, session.laps);
        if (outcome == LapsOutcome::kAborted)
            return;
        // A clip that went away would leave every later session without its laps, and filing
        // those would replace good workouts of an earlier download: the download fails instead.
        if (outcome == LapsOutcome::kClipGone)
            return fail_scan({-1, kReadErrorTimeout, true});
        sessions.push_back(std::move(session));
    }
    // The table is complete before the end message lets the owner read it.
    for (StopwatchSession& session : sessions)
        table.add(std::move(session));
    owner.post(make_message(kMsgDownloadEnded, 1));
}

}  // namespace kestrun
