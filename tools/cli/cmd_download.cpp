/*
 * Runs the stopwatch download without a window. TransferController sends its own steps through
 * inbox, and the command's loop hands each one back to handle(). Notices and the end of the
 * download go to results. The loop stops when the controller hides the TerminalView. Then results
 * is drained once to choose the exit code, print the saved paths and the final message.
 */
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "app/core/log_file.h"
#include "cli.h"
#include "platform/debug_print.h"
#include "platform/hid_transport.h"
#include "platform/timer_host.h"
#include "stopwatch/download_end.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/transfer_controller.h"

namespace kestrun::cli {
namespace {

// The window's message queue, played by the command's own loop.
class MessageLoop : public MessageSink {
public:
    void post(Message message) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
        arrived_.notify_one();
    }
    // Waits at most timeout and returns nullopt when nothing has been posted. The predicate form
    // also guards against spurious wake-ups.
    std::optional<Message> take(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, timeout, [this] { return !queue_.empty(); }))
            return std::nullopt;
        Message message = std::move(queue_.front());
        queue_.pop_front();
        return message;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> queue_;
};

// The transfer window on a terminal: a progress bar on standard error, nothing otherwise.
class TerminalView : public TransferView {
public:
    // Whether the stream is a terminal is decided once. When err is redirected, no bar or line end
    // is written.
    explicit TerminalView(std::FILE* to) : to_(to), terminal_(::isatty(::fileno(to)) != 0) {}

    void set_caption(const std::string&) override {}
    void set_step_text(const std::string& text) override { step_ = text; }
    void set_cancel_text(const std::string&) override {}
    void set_log_text(const std::string&) override {}
    void set_progress_range(int low, int high) override {
        low_ = low;
        high_ = high;
        draw();
    }
    void set_progress_position(int position) override {
        position_ = position;
        draw();
    }
    void show_window(bool) override {
        shown_ = true;
        draw();
    }
    void hide_window() override {
        if (shown_ && terminal_)
            std::fputc('\n', to_);
        shown_ = false;
    }
    bool log_box_ticked() const override { return false; }
    bool shown() const { return shown_; }

private:
    void draw() {
        if (!shown_ || !terminal_)
            return;
        constexpr int kWidth = 40;
        // A range with high not above low gets a span of 1, so the division never divides by zero.
        const int span = high_ > low_ ? high_ - low_ : 1;
        // For example, with a range of 0 to 200 and position 50, percent is 25 and filled is 10 of
        // 40 marks.
        int percent = (position_ - low_) * 100 / span;
        percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
        // The bar is only redrawn when the whole percent changes, which keeps repeated position
        // updates from flooding the terminal.
        if (percent == last_percent_)
            return;
        last_percent_ = percent;
        const int filled = percent * kWidth / 100;
        std::fprintf(to_, "\r%s [%s%s] %3d%%", step_.c_str(), std::string(filled, '#').c_str(),
                     std::string(kWidth - filled, '.').c_str(), percent);
        std::fflush(to_);
    }

    std::FILE* to_;
    bool terminal_;
    bool shown_ = false;
    std::string step_;
    int low_ = 0, high_ = 100, position_ = 0, last_percent_ = -1;
};

// Stands in for the owning window: it ignores enabling and posts and offers handle 0.
struct NoOwner : TransferOwner {
    void set_enabled(bool) override {}
    void post(Message) override {}
    unsigned long window_handle() const override { return 0; }
};

}  // namespace

// Downloads every session of the stopwatch and files them as the main window does.
int cmd_download(CliContext& context) {
    MessageLoop inbox;
    MessageLoop results;
    ManualTimerHost timers;
    TerminalView view(context.err);
    NoOwner owner;
    TransferController controller(view, results, inbox, timers, system_hid_transport());
    controller.SetOwner(&owner);
    controller.StartDownload();

    // Until the transfer window closes; a clip that stops answering ends each read within its
    // time-out, so the download always comes to an end.
    while (view.shown()) {
        // The one-second limit lets the loop recheck view.shown() even when no message comes.
        if (auto message = inbox.take(std::chrono::seconds(1)))
            controller.handle(*message);
    }

    std::string clip_message;
    // A zero timeout only takes messages already queued. It never waits for more.
    while (auto message = results.take(std::chrono::milliseconds(0))) {
        if (message->id == kMsgTransferNotice) {
            if (message->wparam == kNoticeNoStopwatch)
                DebugPrint("%s", stopwatch_not_found_line().c_str());
            // A clip time-out is kept rather than failing at once, so the failure end that follows
            // reports it. Every other notice fails immediately.
            if (message->wparam == kNoticeClipTimeout) {
                clip_message = transfer_notice_text(kNoticeClipTimeout);
                continue;
            }
            return fail(context, transfer_notice_text(static_cast<int>(message->wparam)));
        }
        // Any message that is neither a notice nor the end of the download is skipped.
        if (message->id != kMsgDownloadEnded)
            continue;
        // Every failure end comes after a notice with its reason; without one the answer was
        // the trouble, not the cable.
        if (message->wparam != 1)
            return fail(context, clip_message.empty()
                                     ? transfer_notice_text(kNoticeUnreadableAnswer)
                                     : clip_message);
        // Only a wparam of 1 gets here. The sessions are filed and each log line is appended
        // through the callback.
        const DownloadEnd end =
            end_stopwatch_download([](const std::string& line) { AppendLogLine(line); });
        // Saved paths are printed even when some sessions failed to save.
        for (const std::string& path : end.saved_paths)
            std::fprintf(context.out, "%s\n", escape_controls(path).c_str());
        if (!end.all_saved)
            return fail(context, end.message);
        std::fprintf(context.out, "%s\n", end.message.c_str());
        return 0;
    }
    // When results runs out without an end message, the outcome is reported as a clip time-out.
    return fail(context, transfer_notice_text(kNoticeClipTimeout));
}

}  // namespace kestrun::cli
