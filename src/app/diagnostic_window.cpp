#include "app/diagnostic_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <mutex>

#include "platform/debug_print.h"
#include "settings/language.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {}  // namespace

// Hands every line to the window's thread; lines queue there in the order they were emitted.
// Any thread may call append_line, also one that took the sink just before the window unplugged
// it; the window thread detaches the sink before the window goes, and the mutex keeps a post
// from reaching a window being destroyed. A queued line dies with its window.
class QueuedDiagnosticSink : public DiagnosticWindowSink {
public:
    explicit QueuedDiagnosticSink(DiagnosticWindow* window) : window_(window) {}
    void append_line(std::string line) override {
        const QString text = QString::fromStdString(line);
        std::lock_guard lock(mutex_);
        if (!window_)
            return;
        DiagnosticWindow* window = window_;
        QMetaObject::invokeMethod(
            window, [window, text] { window->append_line(text); }, Qt::QueuedConnection);
    }
    void detach() {
        std::lock_guard lock(mutex_);
        window_ = nullptr;
    }

private:
    std::mutex mutex_;
    DiagnosticWindow* window_;  // guarded by mutex_; null once detached
};

DiagnosticWindow::DiagnosticWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DiagnosticWindow"));
    setWindowTitle(qt_text(kStrDiagnosticWindowTitle));
    setModal(false);
    const DialogUnits units(this);

    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("diagnosticLines"));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setMinimumSize(units.size(260, 120));
    set_accessible(edit_, qt_text(kStrDiagnosticLines));
    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("lineCount"));
    auto* clear = new QPushButton(qt_text(kStrClear), this);
    clear->setObjectName(QStringLiteral("clearButton"));
    auto* copy = new QPushButton(qt_text(kStrCopyBufferString), this);
    copy->setObjectName(QStringLiteral("copyButton"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    for (QPushButton* button : {clear, copy, ok}) {
        button->setMinimumWidth(units.button_width(button->text()));
        set_accessible(button, button->text());
    }
    clear->setAutoDefault(false);
    copy->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(count_, 1);
    buttons->addWidget(clear);
    buttons->addWidget(copy);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.x(7), units.y(7), units.x(7), units.y(7));
    layout->addWidget(edit_, 1);
    layout->addLayout(buttons);
    setTabOrder(edit_, clear);
    setTabOrder(clear, copy);
    setTabOrder(copy, ok);

    connect(clear, &QPushButton::clicked, this, &DiagnosticWindow::clear_lines);
    connect(copy, &QPushButton::clicked, this, &DiagnosticWindow::copy_buffer);
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    update_count();
}

DiagnosticWindow::~DiagnosticWindow() {
    unplug();
}

void DiagnosticWindow::plug_in() {
    sink_ = std::make_shared<QueuedDiagnosticSink>(this);
    set_diagnostic_window(sink_);
}

void DiagnosticWindow::unplug() {
    if (sink_) {
        set_diagnostic_window(nullptr);
        sink_->detach();
        sink_.reset();
    }
}

void DiagnosticWindow::append_line(const QString& line) {
    if (!isVisible())
        show();
    buffer_ += line + QStringLiteral("\r\n");
    edit_->moveCursor(QTextCursor::End);
    edit_->insertPlainText(line + QStringLiteral("\n"));
    edit_->verticalScrollBar()->setValue(edit_->verticalScrollBar()->maximum());
    update_count();
}

void DiagnosticWindow::clear_lines() {
    buffer_.clear();
    edit_->clear();
    update_count();
}

void DiagnosticWindow::copy_buffer() {
    QString text = buffer_;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edit_->setPlainText(text);
    update_count();
}

int DiagnosticWindow::line_count() const {
    // The edit's line count: an empty edit has one line, as a text box counts them.
    return edit_->document()->blockCount();
}

void DiagnosticWindow::update_count() {
    QString text = qt_text(kStrLineCount);
    text.replace(QStringLiteral("%d"), QString::number(line_count()));
    count_->setText(text);
    set_accessible(count_, text);
}

}  // namespace kestrun
