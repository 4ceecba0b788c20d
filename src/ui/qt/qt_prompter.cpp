/*
 * Shows Qt message boxes and file dialogs for the Prompter interface, each one modal to the parent
 * window if that window still exists. A PromptButton bit mask is turned into the standard buttons
 * of a QMessageBox, the box is run modally, and the pressed button is mapped back. File prompts
 * map onto QFileDialog, where an empty list or path stands for a cancelled dialog. The to_qt
 * overloads in this file do the conversions in both directions.
 */
#include "ui/qt/qt_prompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace kestrun {

namespace {

// PromptIcon::Error shows as Qt's Critical icon, and None gives no icon.
QMessageBox::Icon to_qt(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Warning:
            return QMessageBox::Warning;
        case PromptIcon::Error:
            return QMessageBox::Critical;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Takes exactly one button bit. A mask of several bits matches no case and yields NoButton.
QMessageBox::StandardButton to_qt(PromptButton button) {
    switch (button) {
        case kPromptOk:
            return QMessageBox::Ok;
        case kPromptCancel:
            return QMessageBox::Cancel;
        case kPromptYes:
            return QMessageBox::Yes;
        case kPromptNo:
            return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// Each filter string is passed through unchanged as one Qt filter entry.
QStringList to_qt(const std::vector<std::string>& filters) {
    QStringList list;
    for (const auto& filter : filters)
        list << QString::fromStdString(filter);
    return list;
}

}  // namespace

// parent_.data() is null once the parent window is destroyed, and the box is then shown without a
// parent.
PromptButton QtPrompter::message(const MessagePrompt& prompt) {
    QMessageBox box(to_qt(prompt.icon), QString::fromStdString(prompt.caption),
                    QString::fromStdString(prompt.text), QMessageBox::NoButton, parent_.data());
    // Each bit set in prompt.buttons adds its own standard button. A mask of Yes|No, for example,
    // adds Yes and No.
    for (PromptButton button : {kPromptOk, kPromptYes, kPromptNo, kPromptCancel})
        if (prompt.buttons & button)
            box.addButton(to_qt(button));
    // A mask with no bits set would leave the box without any button, so Ok is added.
    if (prompt.buttons == 0)
        box.addButton(QMessageBox::Ok);
    box.setDefaultButton(to_qt(prompt.default_button));
    // Escape is taken by Cancel when the box offers it, and otherwise by No. With neither button
    // present, no escape button is set here.
    if (prompt.buttons & kPromptCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (prompt.buttons & kPromptNo)
        box.setEscapeButton(QMessageBox::No);
    // exec() returns the standard button that was pressed. Yes, No and Cancel map straight back to
    // their PromptButton values.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return kPromptYes;
        case QMessageBox::No:
            return kPromptNo;
        case QMessageBox::Cancel:
            return kPromptCancel;
        default:
            break;
    }
    // Any other result reports Ok when Ok was offered or the mask was empty, and otherwise falls
    // back to the prompt's default button.
    return (prompt.buttons & kPromptOk) || prompt.buttons == 0 ? kPromptOk : prompt.default_button;
}

// Qt separates filters with ";;". An empty list from a cancelled dialog becomes an empty vector.
std::vector<std::string> QtPrompter::open_files(const FilePrompt& prompt) {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        parent_.data(), QString::fromStdString(prompt.caption),
        QString::fromStdString(prompt.folder), to_qt(prompt.filters).join(QStringLiteral(";;")));
    std::vector<std::string> paths;
    for (const QString& path : chosen)
        paths.push_back(path.toStdString());
    return paths;
}

// A QFileDialog object is used here, instead of the static helper, so that the proposed name, the
// filters and the default suffix can all be set.
std::string QtPrompter::save_file(const FilePrompt& prompt) {
    QFileDialog dialog(parent_.data(), QString::fromStdString(prompt.caption));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!prompt.folder.empty())
        dialog.setDirectory(QString::fromStdString(prompt.folder));
    if (!prompt.file_name.empty())
        dialog.selectFile(QString::fromStdString(prompt.file_name));
    if (!prompt.filters.empty())
        dialog.setNameFilters(to_qt(prompt.filters));
    // QFileDialog appends this suffix when the typed name has no extension.
    if (!prompt.default_suffix.empty())
        dialog.setDefaultSuffix(QString::fromStdString(prompt.default_suffix));
    // Both a rejected dialog and an empty selection return an empty path, which means cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

// getExistingDirectory returns an empty string when the user cancels, and that is passed on as the
// cancel result.
std::string QtPrompter::pick_folder(const std::string& caption, const std::string& start) {
    return QFileDialog::getExistingDirectory(parent_.data(), QString::fromStdString(caption),
                                             QString::fromStdString(start))
        .toStdString();
}

}  // namespace kestrun
