/*
 * Runs the transfer window's work. StartDownload shows the window, replaces the link, connects and
 * handshakes, and then starts the link's download; with start_off_thread the connect step runs on
 * the starter thread and its result comes back as kMsgDownloadLinkReady. Messages posted to the
 * window reach handle(), which drives the progress bar and log, relays notices and the end to the
 * result window, and passes all other messages to the conversation. Finish and Cancel release the
 * link, re-enable the owner and may write the log file. start_number_ ties each ready message to
 * one start, and every path that drops or replaces link_ joins the starter first, because that
 * thread holds a raw pointer to the link.
 */
#include "stopwatch/transfer_controller.h"

#include <cstdio>
#include <thread>

#include "platform/atomic_file.h"
#include "platform/debug_print.h"
#include "platform/text_encoding.h"
#include "platform/text_format.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "stopwatch/diagnostics.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/packet_log.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {

constexpr const char* kLogFileName = "OSDlg_dbg.txt";

// These are the ids that handle() answers itself; any other id goes to the conversation.
bool is_download_message(int id) {
    return id == kMsgTransferNotice || id == kMsgProgressRange || id == kMsgProgressStep ||
           id == kMsgProgressPosition || id == kMsgDownloadEnded || id == kMsgLogLine;
}

}  // namespace

TransferController::TransferController(TransferView& view, MessageSink& result_window,
                                       MessageSink& inbox, TimerHost& timers,
                                       HidTransport& transport, TransferOptions options)
    : view_(view),
      result_window_(result_window),
      inbox_(inbox),
      timers_(timers),
      transport_(transport),
      options_(std::move(options)) {}

// The starter thread uses the link through a raw pointer, so it is joined before the link goes.
// The reaper is joined so that no link outlives the controller whose inbox and timers it was made
// with.
TransferController::~TransferController() {
    join_starter();
    join_reaper();
    conversation_.reset();
    link_.reset();
}

void TransferController::SetOwner(TransferOwner* owner) {
    owner_ = owner;
}

void TransferController::set_conversation(std::unique_ptr<TransferConversation> conversation) {
    conversation_ = std::move(conversation);
}

void TransferController::set_progress_range(int low, int high) {
    progress_low_ = low;
    progress_high_ = high;
    // A new range always steps by one.
    progress_step_ = 1;
    view_.set_progress_range(low, high);
}

void TransferController::set_progress_position(int position) {
    progress_position_ = position;
    view_.set_progress_position(position);
}

void TransferController::step_progress() {
    // A bar that reached its end starts again from its beginning, as the window's bar does.
    int next = progress_position_ + progress_step_;
    // For example, with low 0, high 100 and position 100, next is 101, which wraps to 0 + (101 -
    // 100) = 1.
    if (next > progress_high_)
        next = progress_low_ + (next - progress_high_);
    set_progress_position(next);
}

void TransferController::AppendLog(const std::string& text) {
    log_text_ += text;
    log_text_ += "\r\n";
    view_.set_log_text(log_text_);
    // The full log stays in log_text_ with CRLF line ends. Only the new line goes to the
    // diagnostic output.
    if (options_.debug_print) {
        options_.debug_print(text);
    } else {
        stopwatch_diagnostic(text);
    }
}

void TransferController::ReplaceLog(const std::string& text) {
    log_text_ = text;
    view_.set_log_text(log_text_);
}

void TransferController::ShowAndDisableOwner() {
    // Without a debug_level function the level counts as 0.
    const int level = options_.debug_level ? options_.debug_level() : 0;
    view_.show_window(level != 0);
    if (owner_)
        owner_->set_enabled(false);
    set_running(true);
}

void TransferController::set_running(bool running) {
    // The listener hears only real changes, so a repeated Finish does not call it twice.
    if (running == running_)
        return;
    running_ = running;
    if (running_listener_)
        running_listener_(running);
}

void TransferController::set_running_listener(std::function<void(bool)> listener) {
    running_listener_ = std::move(listener);
}

std::unique_ptr<StopwatchLink> TransferController::make_link() {
    return std::make_unique<StopwatchLink>(inbox_, timers_, transport_, options_.link_timing);
}

void TransferController::join_starter() {
    if (starter_.joinable())
        starter_.join();
}

void TransferController::join_reaper() {
    if (reaper_.joinable())
        reaper_.join();
}

void TransferController::release_link() {
    join_starter();
    if (!link_)
        return;
    // Destroyed inline when starts run on this thread.
    if (!options_.start_off_thread) {
        link_.reset();
        return;
    }
    // The timer is let go here, before the link is moved to another thread.
    link_->ReleaseTimer();
    // A previous reaper is joined first, because assigning over a joinable std::thread calls
    // std::terminate.
    join_reaper();
    reaper_ = std::thread([link = std::move(link_)]() mutable { link.reset(); });
}

void TransferController::replace_link() {
    join_starter();
    join_reaper();
    // Destroying a connected link switches packet logging off; a new link keeps the user's choice.
    const bool logging = packet_log().logging();
    // The old link is destroyed before the new one is made, so two links never exist at once.
    link_.reset();
    link_ = make_link();
    packet_log().set_logging(logging);
    // This tells the packet dialog to re-read the logging switches.
    packet_log().post(make_message(kMsgPacketSwitchesChanged));
}

void TransferController::StartDownload() {
    view_.set_caption(GetText(kStrDataTransfer));
    log_text_.clear();
    view_.set_log_text(log_text_);
    AppendLog(GetText(kStrStartDownload));
    // The connect phase shows a 0..256 bar at position 1. link_ready later resets it to 0..100.
    set_progress_range(0, 256);
    set_progress_position(1);
    view_.set_step_text(GetText(kStrReadingData) + " ...");
    ShowAndDisableOwner();

    replace_link();
    // Each start gets a new number; the thread's ready message carries it in lparam.
    ++start_number_;
    if (options_.start_off_thread) {
        // A raw pointer is enough, because link_ is only dropped after join_starter.
        StopwatchLink* link = link_.get();
        starter_ = std::thread([this, link, number = start_number_] {
            const bool connected = link->Connect();
            if (connected) {
                link->Handshake();
                std::this_thread::sleep_for(options_.pause_before_download);
            }
            // wparam is 1 when connected and 0 otherwise, which matches handle()'s wparam == 1
            // test.
            inbox_.post(make_message(kMsgDownloadLinkReady, connected ? 1 : 0, number));
        });
        return;
    }
    const bool connected = link_->Connect();
    if (connected) {
        link_->Handshake();
        std::this_thread::sleep_for(options_.pause_before_download);
    }
    link_ready(connected);
}

void TransferController::link_ready(bool connected) {
    if (!connected) {
        result_window_.post(make_message(kMsgTransferNotice, kNoticeNoStopwatch, 0));
        Finish();
        return;
    }
    set_progress_range(0, 100);
    set_progress_position(0);
    // From here on, the link's progress, log and end messages come back through handle().
    link_->StartDownload();
}

void TransferController::handle(const Message& message) {
    if (message.id == kMsgDownloadLinkReady) {
        // Only the start of the download still running counts; Cancel or a new start made it old.
        if (message.lparam != start_number_ || !link_)
            return;
        // The thread has already posted its message, so this join only waits for it to return.
        join_starter();
        link_ready(message.wparam == 1);
        return;
    }
    if (!is_download_message(message.id)) {
        if (conversation_)
            conversation_->handle(message);
        return;
    }
    // Whatever a destroyed link's thread posted before it stopped is left unanswered.
    if (!link_)
        return;
    switch (message.id) {
        case kMsgProgressRange:
            // Only the low 16 bits of each value are used; for example, 65636 gives 100.
            set_progress_range(static_cast<uint16_t>(message.wparam),
                               static_cast<uint16_t>(message.lparam));
            break;
        case kMsgProgressStep:
            step_progress();
            break;
        case kMsgProgressPosition:
            set_progress_position(static_cast<int>(message.wparam));
            break;
        case kMsgLogLine:
            if (const std::string* text = message.text())
                AppendLog(*text);
            break;
        case kMsgTransferNotice:
            result_window_.post(message);
            // Only the no-session notice ends the transfer; other notices are only relayed.
            if (message.wparam == kNoticeNoSession)
                Finish();
            break;
        case kMsgDownloadEnded:
            result_window_.post(message);
            // The bar is filled to its end before Finish hides the window.
            set_progress_position(progress_high_);
            Finish();
            break;
        default:
            break;
    }
}

void TransferController::Cancel() {
    // Any ready message still in the queue from this start is made old.
    ++start_number_;
    release_link();
    if (owner_)
        owner_->post(make_message(kMsgTransferAborted));
    Finish();
}

void TransferController::Finish() {
    // When the link is already gone, release_link only joins the starter and returns.
    release_link();
    if (conversation_)
        conversation_->on_finish();
    char line[64];
    // The owner's handle is written as eight hex digits, or 0 when there is no owner.
    std::snprintf(line, sizeof line, "Parend hWnd = %08lx", owner_ ? owner_->window_handle() : 0ul);
    AppendLog(line);
    view_.hide_window();
    if (owner_)
        owner_->set_enabled(true);
    set_running(false);
    // The file is written after AppendLog, so it ends with the owner line.
    if (view_.log_box_ticked())
        write_log_file();
}

void TransferController::write_log_file() const {
    // When the folder is empty, no file is written and nothing is told.
    const std::string folder =
        options_.data_path ? options_.data_path() : library_state().paths().data_path;
    if (folder.empty())
        return;
    const std::u16string text = utf8_to_utf16(log_text_);
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    // Each UTF-16 unit is written low byte first (little-endian). No byte-order mark is added
    // here.
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    // The user ticked the box to get this file: a failure is told, not swallowed.
    const std::string path = folder + "/" + kLogFileName;
    if (write_file_atomically(path, bytes) != 0) {
        const std::string warning =
            format_text(GetText(kStrTransferLogNotWritten).c_str(), path.c_str());
        if (options_.warn)
            options_.warn(warning);
        else
            DebugPrint("%s", warning.c_str());
    }
}

int TransferController::EnsureLink() {
    join_starter();
    join_reaper();
    // Both branches end with the switches message, because replace_link posts it too.
    if (!link_)
        replace_link();
    else
        packet_log().post(make_message(kMsgPacketSwitchesChanged));
    if (!link_)
        return -1;
    if (link_->connected())
        return 0;
    // A link that is already connected is not connected again.
    return link_->Connect() ? 0 : -1;
}

void TransferController::DestroyLink() {
    join_starter();
    join_reaper();
    link_.reset();
}

void TransferController::SetLink(std::unique_ptr<StopwatchLink> link) {
    join_starter();
    join_reaper();
    // The old link is destroyed before the new one is taken, so its threads have stopped by then.
    link_.reset();
    link_ = std::move(link);
}

void TransferController::Release() {
    if (conversation_)
        conversation_->on_release();
}

}  // namespace kestrun
