/*
 * Finishes a stopwatch download and builds the texts around a transfer. end_stopwatch_download
 * writes the session files and builds a version line from the stopwatch's identification bytes. It
 * hands that line, stripped of its line end, to the caller's logger and picks the completion or
 * not-saved message from the write result. The other functions turn notice codes, the clip's ids
 * and raw lines into display text.
 */
#include "stopwatch/download_end.h"

#include <cstdio>

#include "settings/language.h"
#include "stopwatch/download.h"
#include "stopwatch/link_messages.h"
#include "ui/string_ids.h"
#include "workout/track_log_file.h"

namespace kestrun {

// Each byte prints as two upper-case hex digits, so {0x01, 0xAB, 0x00, 0x02} gives "Watch version
// : 01 AB 00 02" plus CR LF, well inside the 64-byte buffer.
std::string watch_version_line(const std::array<uint8_t, 4>& id) {
    char line[64];
    std::snprintf(line, sizeof line, "Watch version : %02X %02X %02X %02X\r\n", id[0], id[1], id[2],
                  id[3]);
    return line;
}

std::string transfer_notice_text(int code) {
    switch (code) {
        case kNoticeNoStopwatch:
            return GetText(kStrNoStopwatchFound);
        case kNoticeNoSession:
            return GetText(kStrNoDataInWatch);
        case kNoticeClipTimeout:
            return GetText(kStrCheckClipCable);
        case kNoticeUnreadableAnswer:
            return GetText(kStrStopwatchAnswerUnreadable);
        default:
            return {};
    }
}

std::string stopwatch_not_found_line() {
    char line[80];
    std::snprintf(line, sizeof line, "Watch Lapmark VID=0x%04X , PID=0x%04X not found",
                  kClipVendorId, kClipProductId);
    return line;
}

std::string log_entry_text(const std::string& line) {
    // Any number of trailing CR and LF characters are dropped, and nothing else is: "abc\r\n"
    // gives "abc", and a string made only of line ends gives an empty string.
    std::size_t end = line.size();
    while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r'))
        --end;
    return line.substr(0, end);
}

DownloadEnd end_stopwatch_download(const std::function<void(const std::string&)>& append_log_line) {
    DownloadEnd end;
    end.write_result = write_stopwatch_sessions(end.saved_paths);
    end.log_line = watch_version_line(stopwatch_identification());
    if (append_log_line)
        append_log_line(log_entry_text(end.log_line));
    // Success is claimed only when every session reached its file.
    end.all_saved = end.write_result == 0;
    end.message = GetText(end.all_saved ? kStrDataTransferCompleted : kStrSessionFilesNotSaved);
    return end;
}

}  // namespace kestrun
