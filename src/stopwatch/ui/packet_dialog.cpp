/*
 * A debug window for raw HID traffic with the stopwatch. It opens, closes, resets and uses the
 * link that the TransferController holds; sends typed commands; reads the device memory into a
 * local image shown as a hex dump; and shows and records each sent and received report. Messages
 * from the packet log and from links made here arrive in inbox_, whose callback is handle(). The
 * transfer's running listener keeps the link buttons disabled while a transfer runs. The hex dump
 * is redrawn lazily: changes made while the dialog is hidden only mark it stale until showEvent.
 * The destructor unhooks the listener and the packet log, and drops a link made here.
 */
#include "stopwatch/ui/packet_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/atomic_file.h"
#include "platform/text_format.h"
#include "settings/language.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/packet_log.h"
#include "stopwatch/stopwatch_link.h"
#include "stopwatch/transfer_controller.h"
#include "ui/prompter.h"
#include "ui/qt/dialog_keys.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {

std::string std_text(const QString& text) {
    return text.toUtf8().toStdString();
}

constexpr int kTextLimitViews = 1000000;

// A read-only monospace view of reports or of the memory image.
QPlainTextEdit* make_view(QWidget* parent, const QFont& font) {
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    view->setFont(font);
    // No wrapping, so each report stays on one line.
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return view;
}

// Appends a line and keeps the view's text within its limit, dropping the oldest lines.
void append_line(QPlainTextEdit* view, const QString& line) {
    // Past the limit, a whole block of up to 1000 lines is removed from the top at once, not just
    // enough characters to fit. The view then scrolls to the newest line.
    view->appendPlainText(line);
    if (view->document()->characterCount() > kTextLimitViews) {
        QTextCursor cursor(view->document());
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, 1000);
        cursor.removeSelectedText();
    }
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
}

}  // namespace

PacketDialog::PacketDialog(QWidget* parent, Prompter& prompter, TransferController& transfer,
                           int packet_dump)
    : QDialog(parent),
      prompter_(prompter),
      transfer_(transfer),
      inbox_(this, [this](Message message) { handle(message); }),
      timers_(this) {
    setObjectName(QStringLiteral("PacketDialog"));
    // The image starts with every byte 0xFF until a read or Fill changes it.
    image_.fill(0xFF);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    auto* hid_label = new QLabel(this);
    hid_label->setObjectName(QStringLiteral("hid_label"));
    ids_ = new QLineEdit(this);
    ids_->setReadOnly(true);
    ids_->setText(QString::fromStdString(
        format_text("VID = %04X , PID= %04X", unsigned{kClipVendorId}, unsigned{kClipProductId})));
    log_box_ = new QCheckBox(this);
    state_ = new QLabel(QStringLiteral("---"), this);
    state_->setMinimumWidth(90);
    open_ = new QPushButton(this);
    close_ = new QPushButton(this);
    reset_ = new QPushButton(this);
    command_label_ = new QLabel(this);
    command_label_->setWordWrap(true);
    command_ = new QLineEdit(QStringLiteral("02 00 10 08"), this);
    send_ = new QPushButton(this);
    read_segment_ = new QPushButton(this);

    tx_label_ = new QLabel(this);
    tx_bytes_label_ = new QLabel(this);
    sent_count_ = new QLabel(QStringLiteral("0"), this);
    sent_count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sent_count_->setMinimumWidth(60);
    send_view_ = make_view(this, mono);
    last_sent_ = new QLineEdit(this);
    last_sent_->setReadOnly(true);
    last_sent_->setFont(mono);
    rx_label_ = new QLabel(this);
    rx_bytes_label_ = new QLabel(this);
    received_count_ = new QLabel(QStringLiteral("0"), this);
    received_count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    received_count_->setMinimumWidth(60);
    clear_views_ = new QPushButton(this);
    receive_view_ = make_view(this, mono);
    last_received_ = new QLineEdit(this);
    last_received_->setReadOnly(true);
    last_received_->setFont(mono);
    tx_box_ = new QCheckBox(this);
    rx_box_ = new QCheckBox(this);
    save_text_ = new QPushButton(this);
    save_binary_ = new QPushButton(this);
    clear_logs_ = new QPushButton(this);

    fill_ = new QPushButton(this);
    fill_value_ = new QLineEdit(this);
    fill_value_->setMaximumWidth(60);
    read_ = new QPushButton(this);
    save_ = new QPushButton(this);
    pause_label_ = new QLabel(this);
    pause_ = new QLineEdit(QStringLiteral("1"), this);
    pause_->setMaximumWidth(60);
    dump_ = make_view(this, mono);
    // The dump is kept wide enough for 34 fixed-width characters.
    dump_->setMinimumWidth(QFontMetrics(mono).horizontalAdvance(QString(34, QLatin1Char('0'))));
    read_status_ = new QLabel(this);

    // None of these buttons becomes the dialog's default button.
    for (QPushButton* button : {open_, close_, reset_, send_, read_segment_, clear_views_,
                                save_text_, save_binary_, clear_logs_, fill_, read_, save_})
        button->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(hid_label);
    top->addWidget(ids_, 1);
    auto* state_box = new QVBoxLayout;
    state_box->addWidget(log_box_);
    state_box->addWidget(state_);
    top->addLayout(state_box);
    top->addWidget(open_);
    top->addWidget(close_);
    top->addWidget(reset_);

    auto* command_row = new QHBoxLayout;
    command_row->addWidget(command_label_, 2);
    command_row->addWidget(command_, 1);
    command_row->addWidget(send_);
    command_row->addWidget(read_segment_);

    auto* left = new QVBoxLayout;
    auto* tx_row = new QHBoxLayout;
    tx_row->addWidget(tx_label_);
    tx_row->addWidget(sent_count_);
    tx_row->addWidget(tx_bytes_label_);
    tx_row->addStretch();
    left->addLayout(tx_row);
    left->addWidget(send_view_, 1);
    left->addWidget(last_sent_);
    auto* rx_row = new QHBoxLayout;
    rx_row->addWidget(rx_label_);
    rx_row->addWidget(received_count_);
    rx_row->addWidget(rx_bytes_label_);
    rx_row->addStretch();
    rx_row->addWidget(clear_views_);
    left->addLayout(rx_row);
    left->addWidget(receive_view_, 1);
    left->addWidget(last_received_);
    auto* log_row = new QHBoxLayout;
    auto* switches = new QVBoxLayout;
    switches->addWidget(tx_box_);
    switches->addWidget(rx_box_);
    log_row->addLayout(switches);
    log_row->addStretch();
    log_row->addWidget(save_text_);
    log_row->addWidget(save_binary_);
    log_row->addWidget(clear_logs_);
    left->addLayout(log_row);

    auto* right = new QVBoxLayout;
    auto* image_row = new QHBoxLayout;
    image_row->addWidget(fill_);
    image_row->addWidget(fill_value_);
    image_row->addStretch();
    image_row->addWidget(read_);
    image_row->addWidget(save_);
    right->addLayout(image_row);
    auto* pause_row = new QHBoxLayout;
    pause_row->addWidget(pause_label_);
    pause_row->addWidget(pause_);
    pause_row->addStretch();
    right->addLayout(pause_row);
    right->addWidget(dump_, 1);
    right->addWidget(read_status_);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 3);
    body->addLayout(right, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(command_row);
    layout->addLayout(body, 1);
    resize(980, 620);

    connect(open_, &QPushButton::clicked, this, &PacketDialog::open_connection);
    connect(close_, &QPushButton::clicked, this, &PacketDialog::close_connection);
    connect(reset_, &QPushButton::clicked, this, &PacketDialog::usb_reset);
    connect(send_, &QPushButton::clicked, this, &PacketDialog::send_command);
    connect(read_segment_, &QPushButton::clicked, this, &PacketDialog::send_read_segment);
    connect(read_, &QPushButton::clicked, this, &PacketDialog::read_memory);
    connect(fill_, &QPushButton::clicked, this, &PacketDialog::fill_image);
    connect(save_, &QPushButton::clicked, this, &PacketDialog::save_image);
    connect(save_text_, &QPushButton::clicked, this, &PacketDialog::save_text_log);
    connect(save_binary_, &QPushButton::clicked, this, &PacketDialog::save_binary_logs);
    connect(clear_views_, &QPushButton::clicked, this, &PacketDialog::clear_views);
    connect(clear_logs_, &QPushButton::clicked, this, &PacketDialog::clear_logs);
    // The Tx and Rx switches are only usable while logging is on.
    connect(log_box_, &QCheckBox::toggled, this, [this](bool on) {
        packet_log().set_logging(on);
        tx_box_->setEnabled(on);
        rx_box_->setEnabled(on);
    });
    connect(tx_box_, &QCheckBox::toggled, this, [](bool on) { packet_log().set_send_logging(on); });
    connect(rx_box_, &QCheckBox::toggled, this,
            [](bool on) { packet_log().set_receive_logging(on); });

    // The packet log's switches are set directly. sync_switches then mirrors them into the check
    // boxes.
    packet_log().set_logging(packet_dump != 0);
    packet_log().set_send_logging(true);
    packet_log().set_receive_logging(true);
    // The packet log posts to this dialog's queue from here until the destructor unregisters it.
    packet_log().set_dialog(&inbox_);
    sync_switches();
    apply_language();
    // The dialog is not visible yet, so this only marks the dump stale for showEvent.
    redraw_dump();
    // Every start and end of a transfer re-evaluates the link buttons.
    transfer_.set_running_listener([this](bool) { show_link_state(); });
}

PacketDialog::~PacketDialog() {
    // Both the listener and the packet log hold pointers into this dialog, so they are cleared
    // before it goes.
    transfer_.set_running_listener(nullptr);
    packet_log().set_dialog(nullptr);
    // A link opened here uses this dialog's queue and timers: it goes with the dialog.
    if (transfer_.link() && &transfer_.link()->owner() == &inbox_)
        transfer_.DestroyLink();
}

void PacketDialog::apply_language() {
    setWindowTitle(qt_text(kStrPacketDialogTitle));
    auto named = [](QWidget* widget, const QString& name) { widget->setAccessibleName(name); };
    auto labelled = [&](QAbstractButton* button, int id) {
        button->setText(qt_text(id));
        named(button, button->text());
    };
    findChild<QLabel*>(QStringLiteral("hid_label"))->setText(qt_text(kStrHidLabel));
    named(ids_, qt_text(kStrClipIds));
    labelled(log_box_, kStrLogBox);
    named(state_, qt_text(kStrConnectionState));
    labelled(open_, kStrOpenConnection);
    labelled(close_, kStrCloseConnection);
    labelled(reset_, kStrUsbReset);
    command_label_->setText(qt_text(kStrHidCommandLabel));
    named(command_, qt_text(kStrCommandBytes));
    labelled(send_, kStrSend02Command);
    labelled(read_segment_, kStrSend01ReadSegment);
    tx_label_->setText(qt_text(kStrTx));
    rx_label_->setText(qt_text(kStrRx));
    tx_bytes_label_->setText(qt_text(kStrBytes));
    rx_bytes_label_->setText(qt_text(kStrBytes));
    named(sent_count_, qt_text(kStrBytesSent));
    named(received_count_, qt_text(kStrBytesReceived));
    named(send_view_, qt_text(kStrSentReports));
    named(receive_view_, qt_text(kStrReceivedReports));
    named(last_sent_, qt_text(kStrLastReportSent));
    named(last_received_, qt_text(kStrLastReportReceived));
    labelled(clear_views_, kStrClear);
    labelled(tx_box_, kStrTx);
    labelled(rx_box_, kStrRx);
    labelled(clear_logs_, kStrClear);
    labelled(fill_, kStrFill);
    named(fill_value_, qt_text(kStrFillValue));
    labelled(read_, kStrRead8kB);
    labelled(save_, kStrSave);
    pause_label_->setText(qt_text(kStrDelayMs));
    named(pause_, qt_text(kStrReadPause));
    named(dump_, qt_text(kStrMemoryImage));
    // A status left by a memory read survives a language change; only an empty label gets the
    // default text.
    if (read_status_->text().isEmpty())
        read_status_->setText(qt_text(kStrReadAddress));
    named(read_status_, qt_text(kStrReadAddress));
    update_log_captions();
    show_link_state();
}

std::vector<QPushButton*> PacketDialog::link_buttons() const {
    // Fill, Save and the clear and log buttons stay enabled during a transfer, since they touch
    // only the image and the logs.
    return {open_, close_, reset_, send_, read_segment_, read_};
}

void PacketDialog::show_link_state() {
    // A running download owns the link: opening, closing or using it here would take the link
    // from under the download, which would then wait for Cancel forever.
    const bool free = !transfer_.running();
    const QString reason = free ? QString() : qt_text(kStrLinkBusyWithTransfer);
    for (QPushButton* button : link_buttons()) {
        button->setEnabled(free);
        button->setToolTip(reason);
    }
}

void PacketDialog::update_log_captions() {
    // Two lines, as the buttons are narrow: "Save txt" over "(n)".
    auto two_lines = [](const std::string& caption) {
        QString text = QString::fromStdString(caption);
        // For example, "Save txt (12)" becomes "Save txt\n(12)". A caption without a "(" that
        // follows a space is left as is.
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open > 0 && text[open - 1] == QLatin1Char(' '))
            text[open - 1] = QLatin1Char('\n');
        return text;
    };
    save_text_->setText(two_lines(recorder_.text_caption()));
    // The accessible name keeps the one-line caption.
    save_text_->setAccessibleName(QString::fromStdString(recorder_.text_caption()));
    save_binary_->setText(two_lines(recorder_.binary_caption()));
    save_binary_->setAccessibleName(QString::fromStdString(recorder_.binary_caption()));
}

void PacketDialog::sync_switches() {
    // The blockers stop the toggled handlers from writing back into the packet log while the boxes
    // are only mirrored.
    const QSignalBlocker a(log_box_), b(tx_box_), c(rx_box_);
    log_box_->setChecked(packet_log().logging());
    tx_box_->setChecked(packet_log().send_logging());
    rx_box_->setChecked(packet_log().receive_logging());
    tx_box_->setEnabled(packet_log().logging());
    rx_box_->setEnabled(packet_log().logging());
}

QPlainTextEdit* PacketDialog::dump_view() {
    // Getting the view brings a stale dump up to date first.
    if (dump_stale_)
        draw_dump();
    return dump_;
}

void PacketDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    dump_view();
}

void PacketDialog::redraw_dump() {
    if (isVisible())
        draw_dump();
    else
        dump_stale_ = true;
}

void PacketDialog::draw_dump() {
    dump_stale_ = false;
    // The scroll position is restored, so redrawing after each change does not jump to the top.
    const int scrolled = dump_->verticalScrollBar()->value();
    dump_->setPlainText(
        QString::fromStdString(hex_dump(image_)).remove(QLatin1Char('\r')).trimmed());
    dump_->verticalScrollBar()->setValue(scrolled);
}

void PacketDialog::handle(const Message& message) {
    switch (message.id) {
        case kMsgPacketSent:
            show_report(message, true);
            break;
        case kMsgPacketReceived:
            show_report(message, false);
            break;
        case kMsgPacketSwitchesChanged:
            sync_switches();
            break;
        case kMsgFullReadText:
            if (const std::string* text = message.text())
                read_status_->setText(QString::fromStdString(*text));
            break;
        case kMsgFullReadPiece:
            // lparam 1 marks the end of a full read. Other pieces carry bytes for the image at
            // wparam's low 16 bits.
            if (message.lparam == 1) {
                redraw_dump();
                const FullReadEnd end = read_full_read_end(message);
                // A stopped read is told as a warning; a complete one is told plainly, under the
                // application name.
                if (end.stopped)
                    say(GetText(kStrMessage), full_read_end_text(end), int(PromptIcon::Warning));
                else
                    say(std_text(QCoreApplication::applicationName()), full_read_end_text(end),
                        int(PromptIcon::None));
            } else if (const std::vector<uint8_t>* bytes = message.bytes()) {
                apply_memory_piece(image_, static_cast<uint16_t>(message.wparam), *bytes);
            }
            break;
        default:
            break;
    }
}

void PacketDialog::show_report(const Message& message, bool sent) {
    const std::vector<uint8_t>* bytes = message.bytes();
    // A message without bytes changes nothing, not even the counters.
    if (bytes == nullptr)
        return;
    const QString text = QString::fromStdString(report_hex_text(*bytes));
    if (sent) {
        sent_bytes_ += bytes->size();
        append_line(send_view_, text);
        last_sent_->setText(text);
    } else {
        received_bytes_ += bytes->size();
        append_line(receive_view_, text);
        last_received_->setText(text);
    }
    // Both counters are refreshed each time, whichever side changed.
    sent_count_->setText(QString::number(sent_bytes_));
    received_count_->setText(QString::number(received_bytes_));
    // With logging off, reports are still shown and counted but not recorded.
    if (!packet_log().logging())
        return;
    if (sent)
        recorder_.add_sent(*bytes);
    else
        recorder_.add_received(*bytes, message.wparam == 1);
    update_log_captions();
}

void PacketDialog::say(const std::string& caption, const std::string& text, int icon) {
    MessagePrompt prompt;
    prompt.caption = caption;
    prompt.text = text;
    prompt.icon = static_cast<PromptIcon>(icon);
    prompter_.message(prompt);
}

bool PacketDialog::ensure_link() {
    // Success needs both a 0 result and a link that exists; otherwise the user is asked to open a
    // connection.
    if (transfer_.EnsureLink() == 0 && transfer_.link())
        return true;
    say(GetText(kStrErrorCaption), GetText(kStrOpenConnectionFirst), int(PromptIcon::Error));
    return false;
}

void PacketDialog::open_connection() {
    // This guard repeats the disabled buttons for calls made while a transfer runs.
    if (transfer_.running())
        return;
    transfer_.DestroyLink();
    // The new link posts to this dialog's queue and uses its timers; the destructor recognises it
    // by that owner.
    transfer_.SetLink(std::make_unique<StopwatchLink>(inbox_, timers_, transfer_.transport(),
                                                      transfer_.link_timing()));
    // The old link's destruction can switch logging off, so the boxes are re-read.
    sync_switches();
    const bool connected = transfer_.link()->Connect();
    state_->setText(connected ? qt_text(kStrPortOpen) : QStringLiteral("---"));
    say(GetText(kStrMessage),
        format_text(GetText(kStrOpenConnectionResult).c_str(),
                    GetText(connected ? kStrSuccess : kStrFail).c_str()),
        int(connected ? PromptIcon::Information : PromptIcon::Error));
}

void PacketDialog::close_connection() {
    if (transfer_.running())
        return;
    if (!transfer_.link()) {
        say(GetText(kStrErrorCaption), GetText(kStrOpenConnectionFirst), int(PromptIcon::Error));
        return;
    }
    // The logging choice is kept across DestroyLink, which can switch it off.
    const bool logging = packet_log().logging();
    transfer_.DestroyLink();
    packet_log().set_logging(logging);
    sync_switches();
    state_->setText(qt_text(kStrPortClosed));
    say(GetText(kStrMessage), GetText(kStrCloseConnection), int(PromptIcon::Information));
}

void PacketDialog::usb_reset() {
    if (transfer_.running())
        return;
    if (!ensure_link())
        return;
    // The logging switch is restored after Handshake, and the boxes are synced to it.
    const bool logging = packet_log().logging();
    transfer_.link()->Handshake();
    packet_log().set_logging(logging);
    sync_switches();
}

void PacketDialog::send_command() {
    if (transfer_.running())
        return;
    std::vector<uint8_t> bytes;
    // The command text is parsed into bytes. Each failure kind gets its own prompt, and no link is
    // opened for it.
    switch (check_command(std_text(command_->text()), bytes)) {
        case CommandCheck::kEmpty:
            say(GetText(kStrErrorCaption), GetText(kStrEnterCommandString), int(PromptIcon::Error));
            return;
        case CommandCheck::kTooLong:
            say(GetText(kStrMessage), GetText(kStrErrorInInputPacket), int(PromptIcon::Warning));
            return;
        case CommandCheck::kNoByte:
            say(std_text(QCoreApplication::applicationName()), GetText(kStrNoValidInputData),
                int(PromptIcon::None));
            return;
        case CommandCheck::kOk:
            break;
    }
    if (!ensure_link())
        return;
    const bool logging = packet_log().logging();
    transfer_.link()->SendRequest(RequestType::kRawCommand, kCommandClip, bytes);
    packet_log().set_logging(logging);
    sync_switches();
}

void PacketDialog::send_read_segment() {
    if (transfer_.running())
        return;
    if (!ensure_link())
        return;
    // A one-byte payload; the span points at this local for the duration of the call.
    const uint8_t segment = 0x01;
    transfer_.link()->SendRequest(RequestType::kSegmentAddress, kCommandClip,
                                  std::span<const uint8_t>(&segment, 1));
}

void PacketDialog::read_memory() {
    if (transfer_.running())
        return;
    if (!ensure_link())
        return;
    // The pause typed in the box is parsed and passed to StartFullRead.
    const int pause = parse_read_pause(std_text(pause_->text()));
    transfer_.link()->StartFullRead(pause);
}

void PacketDialog::fill_image() {
    const std::string text = std_text(fill_value_->text());
    // An empty box does nothing, without a prompt.
    if (text.empty())
        return;
    const std::optional<uint8_t> value = parse_fill_value(text);
    if (!value) {
        say(GetText(kStrMessage), GetText(kStrFillValueNotHex), int(PromptIcon::Warning));
        return;
    }
    image_.fill(*value);
    // The view is cleared now, so a hidden dialog shows no old image before it is redrawn.
    dump_->clear();
    redraw_dump();
}

std::string PacketDialog::save_path(std::string& last_name, const std::string& filter,
                                    const std::string& suffix) {
    FilePrompt prompt;
    prompt.file_name = last_name;
    prompt.filters = {filter, GetText(kStrAllFilesFilter)};
    prompt.default_suffix = suffix;
    std::string path = prompter_.save_file(prompt);
    // An empty path means the prompt was cancelled; the last name is kept and the caller does
    // nothing.
    if (!path.empty())
        last_name = path;
    return path;
}

void PacketDialog::save_image() {
    const std::string path = save_path(last_image_, GetText(kStrBinaryFileFilter), "bin");
    if (path.empty())
        return;
    // A nonzero result is a failed write.
    if (write_file_atomically(path, std::span<const uint8_t>(image_)) != 0) {
        say(GetText(kStrErrorCaption), GetText(kStrErrorSavingFile), int(PromptIcon::Error));
        return;
    }
    say(GetText(kStrMessage), GetText(kStrFileIsSaved), int(PromptIcon::None));
}

void PacketDialog::save_text_log() {
    if (recorder_.text_lines().empty()) {
        say(GetText(kStrMessage), GetText(kStrNoDataInLog), int(PromptIcon::Warning));
        return;
    }
    const std::string path = save_path(last_text_log_, GetText(kStrTextLogFilter), "txt");
    if (path.empty())
        return;
    if (recorder_.write_text_log(path) != 0) {
        say(GetText(kStrMessage), GetText(kStrErrorCreatingLogFile), int(PromptIcon::Warning));
        return;
    }
    say(GetText(kStrMessage), GetText(kStrLogFileWritten), int(PromptIcon::Information));
}

void PacketDialog::save_binary_logs() {
    // One file is written for each direction whose switch is on. With both switches off, nothing
    // is written and no prompt appears.
    if (recorder_.entries().empty()) {
        say(GetText(kStrMessage), GetText(kStrNoDataInBinaryLog), int(PromptIcon::Warning));
        return;
    }
    struct Side {
        bool on;
        std::string* last_name;
        int filter;
        PacketRecorder::Direction direction;
    };
    const Side sides[] = {
        {packet_log().send_logging(), &last_send_log_, kStrBinaryTxLogFilter,
         PacketRecorder::Direction::kSent},
        {packet_log().receive_logging(), &last_receive_log_, kStrBinaryRxLogFilter,
         PacketRecorder::Direction::kReceived},
    };
    for (const Side& side : sides) {
        if (!side.on)
            continue;
        const std::string path = save_path(*side.last_name, GetText(side.filter), "bin");
        // Cancelling the Tx prompt also skips the Rx file.
        if (path.empty())
            return;
        if (recorder_.write_binary_log(path, side.direction) != 0) {
            say(GetText(kStrMessage), GetText(kStrErrorCreatingBinaryLogFile),
                int(PromptIcon::Warning));
            // A failed write also stops the loop, so the Rx file is not attempted.
            return;
        }
    }
}

// Clears only the views and byte counters; the recorded logs stay.
void PacketDialog::clear_views() {
    send_view_->clear();
    receive_view_->clear();
    last_sent_->clear();
    last_received_->clear();
    sent_bytes_ = received_bytes_ = 0;
    sent_count_->setText(QStringLiteral("0"));
    received_count_->setText(QStringLiteral("0"));
}

void PacketDialog::clear_logs() {
    // Clears only the recorded logs, and the captions' counts with them.
    recorder_.clear();
    update_log_captions();
}

void PacketDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do nothing here; the dialog is closed with its close box.
    if (!swallow_enter_and_escape(event))
        QDialog::keyPressEvent(event);
}

}  // namespace kestrun
