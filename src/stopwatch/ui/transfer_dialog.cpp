/*
 * Builds the "Data Transfer" dialog's widgets and carries out the TransferView calls its
 * TransferController makes. Messages from worker threads come in through inbox_, which hands each
 * one to dispatch: full-read reports go on to the packet log, and everything else goes to the
 * controller. The controller is made last in the constructor, because it needs the queue and the
 * timers, and it is destroyed first in the destructor. Closing through the title bar, Enter or
 * Escape is refused, so a transfer ends only by itself or through Cancel.
 */
#include "stopwatch/ui/transfer_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

#include "settings/language.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/packet_log.h"
#include "ui/qt/dialog_keys.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {

// The log keeps Windows line ends; the edit shows plain lines.
QString shown_lines(std::string_view text) {
    // Example: "a\r\nb\r\n" becomes "a\nb\n" once the carriage returns are removed.
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.remove(QLatin1Char('\r'));
    return shown;
}

}  // namespace

// inbox_ delivers each queued message to dispatch on the user-interface thread; the timers belong
// to this dialog.
TransferDialog::TransferDialog(QWidget* parent, MessageSink& result_window, HidTransport& transport,
                               TransferOptions options)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      inbox_(this, [this](Message message) { dispatch(message); }),
      timers_(this) {
    setObjectName(QStringLiteral("TransferDialog"));
    // show_window can then bring the window to the front without taking focus from the owner.
    setAttribute(Qt::WA_ShowWithoutActivating);

    step_ = new QLabel(this);
    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    cancel_ = new QPushButton(this);
    cancel_->setAutoDefault(false);
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_->setMinimumHeight(170);
    log_box_ = new QCheckBox(this);

    auto* layout = new QVBoxLayout(this);
    // The window's size follows the layout, so hiding the log in show_window shrinks it to the
    // step line, the bar and Cancel.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(step_);
    layout->addWidget(progress_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addSpacing(8);
    layout->addWidget(log_);
    layout->addWidget(log_box_);
    progress_->setMinimumWidth(380);

    // The lambda runs only on a click, and controller_ is set later in this constructor, so it is
    // always set by then.
    connect(cancel_, &QPushButton::clicked, this, [this] { controller_->Cancel(); });

    // The connect, the handshake and their waits must not freeze the window.
    options.start_off_thread = true;
    // The controller keeps references to this view, inbox_ and timers_, so those must be built
    // before it.
    controller_ = std::make_unique<TransferController>(*this, result_window, inbox_, timers_,
                                                       transport, std::move(options));
    apply_language();
    // The range is 0 to 100 until the controller calls set_progress_range.
    progress_->setRange(0, 100);
    progress_->setValue(0);
}

TransferDialog::~TransferDialog() {
    // This runs before any member is destroyed, so the controller and its link stop while the
    // queue and the timers still exist.
    controller_.reset();
}

void TransferDialog::apply_language() {
    setWindowTitle(qt_text(kStrDataTransferTitle));
    step_->setText(qt_text(kStrReadingDataEllipsis));
    step_->setAccessibleName(qt_text(kStrTransferStep));
    cancel_->setText(qt_text(kStrCancel));
    cancel_->setAccessibleName(cancel_->text());
    progress_->setAccessibleName(qt_text(kStrProgress));
    log_->setAccessibleName(qt_text(kStrTransferLog));
    log_box_->setText(qt_text(kStrLogCheckBox));
    log_box_->setAccessibleName(log_box_->text());
}

void TransferDialog::dispatch(const Message& message) {
    // A full memory read on a link this window made reports to the packet dialog.
    if (message.id == kMsgFullReadText || message.id == kMsgFullReadPiece) {
        packet_log().post(message);
        return;
    }
    controller_->handle(message);
}

void TransferDialog::set_caption(const std::string& text) {
    setWindowTitle(QString::fromStdString(text));
}

void TransferDialog::set_step_text(const std::string& text) {
    step_->setText(QString::fromStdString(text));
}

void TransferDialog::set_cancel_text(const std::string& text) {
    cancel_->setText(QString::fromStdString(text));
    cancel_->setAccessibleName(cancel_->text());
}

void TransferDialog::set_log_text(const std::string& text) {
    // Lines are only ever added, except when a transfer starts a new log: append what is new.
    if (!shown_log_.empty() && text.size() >= shown_log_.size() &&
        text.compare(0, shown_log_.size(), shown_log_) == 0) {
        std::string_view added(text);
        added.remove_prefix(shown_log_.size());
        if (!added.empty()) {
            QTextCursor cursor(log_->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(shown_lines(added));
        }
    } else {
        log_->setPlainText(shown_lines(text));
    }
    // The raw text is kept with its "\r\n" line ends so the next call can compare its prefix byte
    // for byte.
    shown_log_ = text;
    // This keeps the last line in view after each update, as the TransferView contract requires.
    log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void TransferDialog::set_progress_range(int low, int high) {
    progress_->setRange(low, high);
}

void TransferDialog::set_progress_position(int position) {
    progress_->setValue(position);
}

void TransferDialog::show_window(bool full_height) {
    log_->setVisible(full_height);
    log_box_->setVisible(full_height);
    adjustSize();
    // Example: for a parent frame centred at (500,400) and a 400×120 dialog, the dialog moves to
    // (300,340). Without a parent, the position is left unchanged.
    if (QWidget* over = parentWidget()) {
        const QRect area = over->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
}

void TransferDialog::hide_window() {
    hide();
}

bool TransferDialog::log_box_ticked() const {
    return log_box_->isChecked();
}

void TransferDialog::use_fixed_width_log_font() {
    // Setting the style hint and fixed pitch also asks Qt for a monospace face if the system font
    // lookup gives none.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    log_->setFont(font);
}

void TransferDialog::closeEvent(QCloseEvent* event) {
    // No close box: a transfer ends by itself or with Cancel.
    event->ignore();
}

void TransferDialog::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape would end the dialog behind the transfer's back.
    if (!swallow_enter_and_escape(event))
        QDialog::keyPressEvent(event);
}

}  // namespace kestrun
