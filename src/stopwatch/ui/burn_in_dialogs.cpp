/*
 * Two Qt dialogs for the burn-in test. BurnInCountDialog asks for the number of downloads in a
 * spin box seeded with the last count and reads it back through count() once accepted.
 * BurnInCountdownDialog only shows text and the seconds that its caller passes to show_seconds.
 * Neither its close box nor Escape closes it: the button and the Escape key both emit
 * cancel_requested, so the caller ends the test by one path and closes the dialog itself.
 */
#include "stopwatch/ui/burn_in_dialogs.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "settings/language.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {}  // namespace

BurnInCountDialog::BurnInCountDialog(QWidget* parent, int last_count) : QDialog(parent) {
    setObjectName(QStringLiteral("BurnInCountDialog"));
    setWindowTitle(qt_text(kStrBurnInTest));
    count_ = new QSpinBox(this);
    // 0 stands for 10 downloads.
    count_->setRange(0, 9999);
    // QSpinBox clamps a last count outside 0..9999 into that range.
    count_->setValue(last_count);
    count_->setAccessibleName(qt_text(kStrNumberOfTests));
    auto* form = new QFormLayout;
    form->addRow(qt_text(kStrNumberOfTests), count_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(qt_text(kStrOk));
    buttons->button(QDialogButtonBox::Cancel)->setText(qt_text(kStrCancel));
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(button->text());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The value is selected so that typing replaces it.
    count_->selectAll();
}

int BurnInCountDialog::count() const {
    return count_->value();
}

BurnInCountdownDialog::BurnInCountdownDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("BurnInCountdownDialog"));
    setWindowTitle(qt_text(kStrBurnInTestTitle));
    auto* done = new QLabel(qt_text(kStrDataTransferCompleted), this);
    done->setAccessibleName(done->text());
    auto* timeout = new QLabel(qt_text(kStrTimeout), this);
    seconds_ = new QLabel(this);
    seconds_->setAccessibleName(qt_text(kStrCountdown));
    // The minimum width keeps the row from jumping as the number of digits changes.
    seconds_->setMinimumWidth(30);
    cancel_ = new QPushButton(qt_text(kStrCancelBurnInTest), this);
    cancel_->setAccessibleName(cancel_->text());
    // Not auto-default, so the button is not pressed by Enter merely by having focus.
    cancel_->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(timeout);
    row->addWidget(seconds_);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(done);
    layout->addLayout(row);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, &BurnInCountdownDialog::cancel_requested);
}

void BurnInCountdownDialog::show_seconds(int seconds_left) {
    seconds_->setText(QString::number(seconds_left));
}

void BurnInCountdownDialog::closeEvent(QCloseEvent* event) {
    // The countdown ends by itself or with "Cancel burn-in test".
    event->ignore();
}

void BurnInCountdownDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject on Escape. Here it ends the test the same way as the button.
    if (event->key() == Qt::Key_Escape) {
        emit cancel_requested();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kestrun
