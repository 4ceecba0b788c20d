/*
 * Builds the activity dialogs two ways: Qt dialogs that the user answers, and scripted ones that
 * tests answer from queues. Each Qt dialog is a modal QDialog on the stack with a label, one input
 * (a line edit for a name, a combo box for a choice) and the OK/Cancel box from ok_cancel, run
 * with exec. For a name, OK closes the dialog only when the caller's accept callback agrees, so a
 * refused name leaves the dialog open for another try. The scripted version records each call,
 * then answers from its queued names or picks.
 */
#include "browser/activity_dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/language.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {
namespace {

// OK and Cancel in the current language, named for screen readers.
QDialogButtonBox* ok_cancel(QDialog& dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // Each button gets the same translated text as its label and as its accessible name.
    for (auto [which, id] : {std::pair{QDialogButtonBox::Ok, kStrOk},
                             std::pair{QDialogButtonBox::Cancel, kStrCancel}}) {
        QPushButton* button = buttons->button(which);
        button->setText(qt_text(id));
        button->setAccessibleName(qt_text(id));
    }
    // Only Cancel is wired here: each caller connects OK itself, because ask_name closes only on
    // an accepted name while choose closes at once.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

bool QtActivityDialogs::ask_name(const std::string& title, const std::string& initial,
                                 const AcceptName& accept) {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setAccessibleName(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(qt_text(kStrActivity), &dialog);
    auto* field = new QLineEdit(QString::fromStdString(initial), &dialog);
    field->setAccessibleName(qt_text(kStrActivity));
    // About 32 average characters wide, so a typical name fits without scrolling.
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 32);
    label->setBuddy(field);
    layout->addWidget(label);
    layout->addWidget(field);
    QDialogButtonBox* buttons = ok_cancel(dialog);
    layout->addWidget(buttons);
    // The lambda reads the field and closes the dialog, both on this stack frame, and runs only
    // while exec is running; when accept returns false the typed text stays for editing or Cancel.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (accept(field->text().toStdString()))
            dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted;
}

int QtActivityDialogs::choose(const std::string& title, const std::vector<std::string>& choices) {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QString::fromStdString(title));
    dialog.setAccessibleName(QString::fromStdString(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(qt_text(kStrActivity), &dialog);
    auto* box = new QComboBox(&dialog);
    box->setAccessibleName(qt_text(kStrActivity));
    for (const std::string& choice : choices)
        box->addItem(QString::fromStdString(choice));
    // With no choices the box has no current item, so OK then returns -1, just as Cancel does.
    box->setCurrentIndex(choices.empty() ? -1 : 0);
    label->setBuddy(box);
    layout->addWidget(label);
    layout->addWidget(box);
    QDialogButtonBox* buttons = ok_cancel(dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return box->currentIndex();
}

bool ScriptedActivityDialogs::ask_name(const std::string& title, const std::string& initial,
                                       const AcceptName& accept) {
    // The record is pushed before any name is tried, so a test sees the call even when the script
    // cancels.
    records_.push_back({title, initial, {}});
    // Each refused name is used up and the next tried, like a user typing again; e.g. a script of
    // "" then "Run", with an accept that refuses "", returns true on the second try.
    while (!names_.empty()) {
        std::optional<std::string> name = std::move(names_.front());
        names_.pop_front();
        if (!name)
            return false;
        if (accept(*name))
            return true;
    }
    return false;
}

int ScriptedActivityDialogs::choose(const std::string& title,
                                    const std::vector<std::string>& choices) {
    records_.push_back({title, {}, choices});
    if (picks_.empty())
        return -1;
    int pick = picks_.front();
    picks_.pop_front();
    // A pick outside the choices, e.g. 3 with two choices, answers -1 as a cancel would.
    return pick >= 0 && pick < static_cast<int>(choices.size()) ? pick : -1;
}

}  // namespace kestrun
