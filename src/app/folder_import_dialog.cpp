/*
 * Runs a folder import on a worker thread and mirrors its progress in a status label, a progress
 * bar and a log. The worker reports each file through a callback that queues show_item onto the
 * dialog's thread and reads cancel_ to decide whether to continue. After the last file it queues
 * finish, which joins the worker, stores the counts and turns the button into OK. The button
 * cancels until finished_ is set and closes the dialog after that; the destructor cancels and
 * joins, so a running import ends before the members it reads go.
 */
#include "app/folder_import_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

FolderImportDialog::FolderImportDialog(std::vector<std::string> files, int32_t time_zone_offset,
                                       QWidget* parent)
    : QDialog(parent), files_(std::move(files)), time_zone_offset_(time_zone_offset) {
    setObjectName(QStringLiteral("FolderImportDialog"));
    setWindowTitle(qt_text(kStrImportFolderTitle));
    const DialogUnits units(this);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("importStatus"));
    status_->setTextFormat(Qt::PlainText);
    status_->setMinimumWidth(units.x(260));
    set_accessible(status_, qt_text(kStrImportFolderTitle));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("importProgress"));
    // The bar counts files: its maximum is the number of files and show_item sets it to the number
    // done.
    bar_->setRange(0, static_cast<int>(files_.size()));
    bar_->setValue(0);
    set_accessible(bar_, qt_text(kStrImportFolderBar));
    log_ = new QPlainTextEdit(this);
    log_->setObjectName(QStringLiteral("importLog"));
    log_->setReadOnly(true);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setMinimumHeight(units.y(80));
    set_accessible(log_, qt_text(kStrImportFolderLog));
    button_ = new QPushButton(qt_text(kStrCancel), this);
    button_->setObjectName(QStringLiteral("cancelButton"));
    button_->setMinimumWidth(units.button_width(button_->text()));
    set_accessible(button_, button_->text());
    connect(button_, &QPushButton::clicked, this, &FolderImportDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(button_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status_);
    layout->addWidget(bar_);
    layout->addWidget(log_, 1);
    layout->addLayout(buttons);
}

FolderImportDialog::~FolderImportDialog() {
    // cancel_ is set first, so the progress callback starts returning false before join waits for
    // the worker.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

// Showing the dialog, also through exec, starts the import; start ignores every call after the
// first.
void FolderImportDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    start();
}

void FolderImportDialog::start() {
    if (started_)
        return;
    started_ = true;
    // The worker only reads `files_` and posts what it did; the widgets change on this thread.
    worker_ = std::thread([this] {
        const FolderImportCounts counts = import_workout_files(
            files_, time_zone_offset_,
            [this](const FolderImportItem& item, std::size_t done, std::size_t total) {
                QMetaObject::invokeMethod(
                    this, [this, item, done, total] { show_item(item, done, total); },
                    Qt::QueuedConnection);
                return !cancel_;
            });
        // finish is queued after every show_item the worker queued, so the log is complete when
        // the counts appear.
        QMetaObject::invokeMethod(
            this, [this, counts] { finish(counts); }, Qt::QueuedConnection);
    });
}

void FolderImportDialog::show_item(const FolderImportItem& item, std::size_t done,
                                   std::size_t total) {
    bar_->setValue(static_cast<int>(done));
    log_->appendPlainText(QString::fromStdString(folder_import_line(item)));
    // After a cancel or the end, the status keeps its final text and a late item does not
    // overwrite it.
    if (!finished_ && !cancel_) {
        status_->setText(QString::fromStdString(
            format_text(GetText(kStrImportFolderProgress).c_str(), static_cast<unsigned>(done),
                        static_cast<unsigned>(total), item.path.c_str())));
    }
}

void FolderImportDialog::finish(const FolderImportCounts& counts) {
    // finish is queued as the worker's last step, so this join waits at most for the thread to
    // return.
    if (worker_.joinable())
        worker_.join();
    counts_ = counts;
    finished_ = true;
    QString text = QString::fromStdString(folder_import_counts_line(counts));
    if (counts.cancelled)
        text = qt_text(kStrImportFolderCancelled) + QStringLiteral(": ") + text;
    status_->setText(text);
    set_accessible(status_, text);
    button_->setText(QStringLiteral("OK"));
    button_->setEnabled(true);
    set_accessible(button_, button_->text());
    emit import_finished();
}

// Before the end, Cancel, Escape and closing only set cancel_ and disable the button; finish
// enables it again as OK.
void FolderImportDialog::reject() {
    if (finished_) {
        QDialog::reject();
        return;
    }
    cancel_ = true;
    button_->setEnabled(false);  // until the file being imported is done
}

}  // namespace kestrun
