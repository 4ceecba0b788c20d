/*
 * Owns the main window's device dialogs, creating each on first use, and answers the messages that
 * transfers send back through one results sink. The transfer dialog's controller is the shared
 * link: the packet dialog, the memory dump and each download use it. This object is set as the
 * controller's owner, so enabling, posting and the window handle come back here. A successful
 * download hands filing to a worker thread, which writes filed_ and posts kMsgSessionsFiled. The
 * window thread then joins it, re-enables the window, and either continues a running burn-in or
 * reports the result.
 */
#include "app/device_windows.h"

#include <QWidget>

#include "app/core/app_messages.h"
#include "app/core/window_rules.h"
#include "platform/debug_print.h"
#include "platform/text_format.h"
#include "seriallink/dump_outcome.h"
#include "seriallink/dump_program.h"
#include "seriallink/dump_transfer.h"
#include "seriallink/watch_messages.h"
#include "settings/language.h"
#include "stopwatch/download_end.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/ui/burn_in_dialogs.h"
#include "stopwatch/ui/packet_dialog.h"
#include "stopwatch/ui/transfer_dialog.h"
#include "ui/prompter.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"
#include "workout/stopwatch_session.h"

namespace kestrun {

namespace {

// The filing thread is done: DeviceWindows reads its result.
constexpr int kMsgSessionsFiled = 4090;

}  // namespace

// The results sink is parented to this object and hands every message posted to it to
// handle_result; timers_ are this object's own timers.
DeviceWindows::DeviceWindows(QWidget* main_window, Prompter& prompter, HidTransport& transport,
                             DeviceHooks hooks, DeviceOptions options)
    : QObject(main_window),
      main_window_(main_window),
      prompter_(prompter),
      transport_(transport),
      hooks_(std::move(hooks)),
      options_(std::move(options)),
      results_(this, [this](Message message) { handle_result(message); }),
      timers_(this) {
    // A warn callback given by the caller is kept; only a missing one is replaced by a warning
    // message box.
    if (!options_.transfer.warn) {
        options_.transfer.warn = [this](const std::string& text) {
            say_text(text, int(PromptIcon::Warning));
        };
    }
    // The countdown uses the injected timer host when one is given, else timers_; the cast gives
    // both branches of the conditional the same reference type.
    TimerHost& countdown_timers =
        options_.burn_in_timers ? *options_.burn_in_timers : static_cast<TimerHost&>(timers_);
    // Each step the burn-in test reaches comes back through on_burn_in_step.
    burn_in_ = std::make_unique<BurnInTest>(
        countdown_timers, [this](BurnInTest::Step step) { on_burn_in_step(step); });
    // Each countdown tick creates the countdown dialog if needed and shows the seconds left.
    burn_in_->set_countdown_listener(
        [this](int seconds) { countdown_dialog().show_seconds(seconds); });
    // With packet logging switched on from the start, the dialog records from the first report.
    if (options_.packet_dump != 0)
        packet_dialog();
}

// A filing thread still running writes filed_ and posts to results_, so it is joined before
// anything goes; the burn-in test and dialogs are then destroyed in a set order rather than
// reverse declaration order.
DeviceWindows::~DeviceWindows() {
    if (filer_.joinable())
        filer_.join();
    burn_in_.reset();
    // The packet dialog may own the transfer window's link: it goes first.
    packet_.reset();
    transfer_.reset();
}

// Created lazily with the shared results sink, the HID transport and the transfer options; the
// controller's owner is this object from the start.
TransferDialog& DeviceWindows::transfer_dialog() {
    if (!transfer_) {
        transfer_ =
            std::make_unique<TransferDialog>(main_window_, results_, transport_, options_.transfer);
        transfer_->controller().SetOwner(this);
    }
    return *transfer_;
}

// The packet dialog has no parent widget and is bound to the transfer dialog's controller, so
// asking for it also creates the transfer dialog if there is none yet.
PacketDialog& DeviceWindows::packet_dialog() {
    if (!packet_) {
        packet_ = std::make_unique<PacketDialog>(nullptr, prompter_, transfer_dialog().controller(),
                                                 options_.packet_dump);
    }
    return *packet_;
}

// Created once, with its cancel request wired to the burn-in test's CancelCountdown.
BurnInCountdownDialog& DeviceWindows::countdown_dialog() {
    if (!countdown_) {
        countdown_ = std::make_unique<BurnInCountdownDialog>(main_window_);
        connect(countdown_.get(), &BurnInCountdownDialog::cancel_requested, this,
                [this] { burn_in_->CancelCountdown(); });
    }
    return *countdown_;
}

void DeviceWindows::release() {
    // Without a transfer window no link was ever opened.
    if (transfer_)
        transfer_->controller().Release();
}

// The owner is set again on every download, and calling transfer_dialog() here guarantees
// transfer_ exists for the next line.
void DeviceWindows::receive_watch_data() {
    session_table().clear();
    transfer_dialog().controller().SetOwner(this);
    transfer_->controller().StartDownload();
}

// Creates the packet dialog on first use and brings it to the front and into focus.
void DeviceWindows::show_packet_dialog() {
    PacketDialog& packet = packet_dialog();
    packet.show();
    packet.raise();
    packet.activateWindow();
}

// The count dialog starts from the burn-in test's last count; a dialog that is not accepted starts
// nothing.
void DeviceWindows::burn_in_test() {
    BurnInCountDialog dialog(main_window_, burn_in_->last_count());
    if (dialog.exec() != QDialog::Accepted)
        return;
    start_burn_in(dialog.count());
}

// Starts the test, puts its status text in the watch pane and begins the first download at once.
void DeviceWindows::start_burn_in(int count) {
    burn_in_->Start(count);
    set_status(kPaneWatch, QString::fromStdString(burn_in_->status_text()));
    receive_watch_data();
}

// The countdown dialog is hidden only if it was ever created; the text Reset returns is shown as
// information.
void DeviceWindows::reset_to_normal_mode() {
    if (countdown_)
        countdown_->hide();
    say_text(burn_in_->Reset(), int(PromptIcon::Information));
}

void DeviceWindows::memory_dump() {
    FilePrompt prompt;
    prompt.file_name = "Watch_Data_Dump.ram";
    std::string filter = GetText(kStrWatchRamContentFilter);
    // Only the part before the first '|' is the filter; e.g. "RAM (*.ram)|*.ram" gives "RAM
    // (*.ram)", and a text without '|' stays whole because find returns npos.
    filter = filter.substr(0, filter.find('|'));
    prompt.filters = {filter};
    prompt.default_suffix = "ram";
    const std::string path = prompter_.save_file(prompt);
    // An empty path means the save prompt was cancelled.
    if (path.empty())
        return;
    // The injected settings and option callbacks win; without them the stored serial settings and
    // the program's dump defaults are used.
    const SerialLinkSettings settings =
        options_.serial_settings ? options_.serial_settings() : load_serial_link_settings();
    DumpConversationOptions dump =
        options_.dump_options ? options_.dump_options() : program_dump_options();
    // Only a result of -2 is reported here, as the dump file not written.
    if (start_memory_dump(transfer_dialog().controller(), this, path, settings, std::move(dump)) ==
        -2) {
        say_text(format_text(GetText(kStrDumpFileNotWritten).c_str(), path.c_str()),
                 int(PromptIcon::Warning));
    }
}

void DeviceWindows::apply_language() {
    // Windows not made yet take the language when they are made.
    if (transfer_)
        transfer_->apply_language();
    if (packet_)
        packet_->apply_language();
}

void DeviceWindows::set_enabled(bool enabled) {
    if (main_window_)
        main_window_->setEnabled(enabled);
    // The transfer window is the main window's child and must stay usable for Cancel.
    if (transfer_)
        transfer_->setEnabled(true);
}

// Posts from the controller go into the same sink as every other result, so each one reaches
// handle_result.
void DeviceWindows::post(Message message) {
    results_.post(std::move(message));
}

// Keeps the low 32 bits of the widget's address as the handle; a null widget gives 0.
static unsigned long window_handle_of(const QWidget* widget) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(widget) & 0xFFFFFFFFu);
}

unsigned long DeviceWindows::window_handle() const {
    return window_handle_of(main_window_);
}

// Without a status hook the text is dropped.
void DeviceWindows::set_status(int pane, const QString& text) {
    if (hooks_.set_status_text)
        hooks_.set_status_text(pane, text);
}

void DeviceWindows::say(int text_id, int icon) {
    say_text(GetText(text_id), icon);
}

void DeviceWindows::say_text(const std::string& text, int icon) {
    MessagePrompt prompt;
    prompt.caption = GetText(kStrMessage);
    prompt.text = text;
    prompt.icon = static_cast<PromptIcon>(icon);
    prompter_.message(prompt);
}

// Dispatches on the message id; any id not listed is ignored.
void DeviceWindows::handle_result(const Message& message) {
    switch (message.id) {
        case kMsgTransferNotice: {
            // A missing stopwatch is also written to the debug output; a notice without text shows
            // no box, and only the no-session notice is shown as information, any other as an
            // error.
            const int code = static_cast<int>(message.wparam);
            if (code == kNoticeNoStopwatch)
                DebugPrint("%s", stopwatch_not_found_line().c_str());
            const std::string text = transfer_notice_text(code);
            if (!text.empty())
                say_text(text, int(code == kNoticeNoSession ? PromptIcon::Information
                                                            : PromptIcon::Error));
            break;
        }
        case kMsgDownloadEnded:
            // Only a wparam of 1 counts as success; any other end value files nothing and shows
            // nothing here.
            if (message.wparam == 1)
                download_succeeded();
            break;
        case kMsgSessionsFiled:
            sessions_filed();
            break;
        // The main window is activated before the abort box is shown.
        case kMsgTransferAborted:
            if (main_window_)
                main_window_->activateWindow();
            say(kStrDataTransferAbort, int(PromptIcon::Error));
            break;
        case kMsgDumpOutcome:
            if (auto outcome = read_dump_outcome(message)) {
                const std::string text = dump_outcome_text(outcome->result);
                // Category 8 is the memory dump's; only an outcome marked to be shown is said.
                if (outcome->category == 8 && outcome->show && !text.empty())
                    say_text(text, int(PromptIcon::None));
            }
            break;
        case kMsgDumpComPort:
            // The port number in wparam becomes the pane text, e.g. wparam 3 gives "COM3".
            set_status(kPanePort, QStringLiteral("COM%1").arg(message.wparam));
            break;
        case kMsgDumpLineRate:
            set_status(kPaneLineRate, QString::number(static_cast<unsigned>(message.wparam)));
            break;
        case kMsgDumpWatchVersion:
            // A version message without text leaves the pane as it was; every "%s" in the
            // localised pattern is replaced by the version.
            if (const std::string* version = message.text()) {
                QString pattern = qt_text(kStrWatchVersionStatus);
                pattern.replace(QStringLiteral("%s"), QString::fromStdString(*version));
                set_status(kPaneWatch, pattern);
            }
            break;
        case kMsgStatusText:
            // The burn-in's texts; an empty text clears the pane.
            set_status(kPaneWatch,
                       message.text() ? QString::fromStdString(*message.text()) : QString());
            break;
        default:
            break;
    }
}

// A previous filing thread is joined first because assigning to a joinable std::thread terminates
// the program. The main window is disabled while the worker writes filed_; filed_ is read only
// once the worker's kMsgSessionsFiled reaches sessions_filed.
void DeviceWindows::download_succeeded() {
    if (filer_.joinable())
        filer_.join();
    set_enabled(false);
    filer_ = std::thread([this] {
        filed_ = end_stopwatch_download(nullptr);
        results_.post(make_message(kMsgSessionsFiled));
    });
}

// Joining here also makes the worker's write to filed_ visible before it is read. The refresh hook
// gets the last saved path, or an empty string when nothing was saved.
void DeviceWindows::sessions_filed() {
    if (filer_.joinable())
        filer_.join();
    set_enabled(true);
    const DownloadEnd& end = filed_;
    if (hooks_.append_log_line)
        hooks_.append_log_line(log_entry_text(end.log_line));
    if (main_window_)
        main_window_->activateWindow();
    if (hooks_.refresh_after_download)
        hooks_.refresh_after_download(end.saved_paths.empty() ? std::string()
                                                              : end.saved_paths.back());
    // During a burn-in in which every session was saved, the countdown to the next download
    // replaces the result message; a burn-in download that failed to save falls through to the
    // warning.
    if (burn_in_->active() && end.all_saved) {
        set_status(kPaneWatch, QString::fromStdString(burn_in_->status_text()));
        countdown_dialog().show();
        countdown_->raise();
        burn_in_->OnDownloadCompleted();
        return;
    }
    // The filer's own message is shown, as information when all sessions were saved and as a
    // warning otherwise.
    say_text(end.message, int(end.all_saved ? PromptIcon::Information : PromptIcon::Warning));
}

// Every step first hides an existing countdown dialog; kStartDownload begins the next download of
// the cycle, and the two end steps only report.
void DeviceWindows::on_burn_in_step(BurnInTest::Step step) {
    if (countdown_)
        countdown_->hide();
    switch (step) {
        case BurnInTest::Step::kStartDownload:
            set_status(kPaneWatch, QString::fromStdString(burn_in_->status_text()));
            receive_watch_data();
            break;
        case BurnInTest::Step::kCompleted:
            say_text(BurnInTest::completed_text(), int(PromptIcon::Information));
            break;
        case BurnInTest::Step::kAborted:
            say_text(BurnInTest::aborted_text(), int(PromptIcon::Warning));
            break;
    }
}

}  // namespace kestrun
