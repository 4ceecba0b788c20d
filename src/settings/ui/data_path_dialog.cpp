/*
 * Builds and runs the modal dialog that asks for the data path before the main window opens. Its
 * DataPathStart holds the path being chosen: browse and reset change it and redraw the read-only
 * field from it, and Ok asks it to make the user folder, closing only when that succeeds.
 * ShowDataPathDialog first asks a separate DataPathStart, built from the same settings, whether
 * there is anything to ask, and skips the dialog when there is not.
 */
#include "settings/ui/data_path_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/text_format.h"
#include "settings/language.h"
#include "settings/ui/data_path_field.h"
#include "ui/prompter.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {

namespace {}  // namespace

DataPathDialog::DataPathDialog(AppSettings& settings, Prompter& prompter, bool program_start,
                               QWidget* parent)
    : QDialog(parent), start_(settings, program_start), prompter_(prompter) {
    setObjectName(QStringLiteral("DataPathDialog"));
    setWindowTitle(qt_text(kStrDataPath));
    const DialogUnits units(this);

    auto* group = new QGroupBox(qt_text(kStrDataPath), this);
    group->setObjectName(QStringLiteral("dataPathGroup"));
    set_accessible(group, group->title());
    // The field and its "..." button are parented to the group; the row layout below gives the
    // field all the extra width.
    const DataPathField field = make_data_path_field(
        group, QString::fromStdString(start_.data_path()), qt_text(kStrDataPath), 190, units);
    path_ = field.path;
    browse_ = field.browse;
    auto* path_row = new QHBoxLayout(group);
    path_row->addWidget(path_, 1);
    path_row->addWidget(browse_);

    reset_ = new QPushButton(qt_text(kStrResetToDefault), this);
    reset_->setObjectName(QStringLiteral("resetButton"));
    reset_->setMinimumWidth(units.button_width(reset_->text(), 70));
    set_accessible(reset_, reset_->text());
    ok_ = new QPushButton(qt_text(kStrOk), this);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setMinimumWidth(units.button_width(ok_->text()));
    set_accessible(ok_, ok_->text());
    // Enter is swallowed here: no button presses itself on it.
    for (QPushButton* button : {browse_, reset_, ok_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(reset_);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(units.x(7), units.y(7), units.x(7), units.y(7));
    layout->setSpacing(units.y(7));
    layout->addWidget(group);
    layout->addLayout(buttons);
    setTabOrder(path_, browse_);
    setTabOrder(browse_, reset_);
    setTabOrder(reset_, ok_);

    connect(browse_, &QPushButton::clicked, this, &DataPathDialog::browse);
    connect(reset_, &QPushButton::clicked, this, &DataPathDialog::reset_to_default);
    connect(ok_, &QPushButton::clicked, this, &DataPathDialog::confirm);
}

void DataPathDialog::keyPressEvent(QKeyEvent* event) {
    // Both the main Return key and the keypad Enter are caught. Every other key goes on to
    // QDialog, Escape included, so Escape still closes the dialog without Ok.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DataPathDialog::browse() {
    const std::string chosen = prompter_.pick_folder(GetText(kStrDataPath), start_.data_path());
    // An empty string means the folder picker was cancelled: the data path and the field stay as
    // they were.
    if (chosen.empty())
        return;
    start_.choose_data_path(chosen);
    show_data_path(path_, QString::fromStdString(start_.data_path()));
}

void DataPathDialog::reset_to_default() {
    start_.reset_to_default();
    show_data_path(path_, QString::fromStdString(start_.data_path()));
}

void DataPathDialog::confirm() {
    // Any non-zero result from confirm() is taken as the folder not being made. The warning names
    // the user folder that start_ reports.
    if (start_.confirm() != 0) {
        // The dialog stays, so the user can choose a folder where the user folder can be made.
        MessagePrompt prompt;
        prompt.caption = GetText(kStrMessage);
        prompt.text =
            format_text(GetText(kStrUserFolderNotMade).c_str(), start_.user_folder().c_str());
        prompt.icon = PromptIcon::Warning;
        prompter_.message(prompt);
        return;
    }
    accept();
}

bool ShowDataPathDialog(AppSettings& settings, Prompter& prompter, bool program_start,
                        QWidget* parent) {
    // Later starts find the user folder: "Ok" is performed at once, and the dialog is not even
    // built.
    DataPathStart start(settings, program_start);
    // This DataPathStart exists only to run begin(). The dialog below builds its own from the same
    // settings and program_start.
    if (!start.begin())
        return true;
    DataPathDialog dialog(settings, prompter, program_start, parent);
    dialog.exec();
    // The answer comes from the dialog's own start_, so a dialog closed without a successful Ok
    // returns whatever confirmed() holds there.
    return dialog.confirmed();
}

}  // namespace kestrun
