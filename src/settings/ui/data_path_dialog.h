#pragma once

#include <QDialog>

#include "settings/app_settings.h"
#include "settings/data_path.h"

class QLineEdit;
class QPushButton;

namespace kestrun {

class Prompter;

// The Data Path dialog: shown before the main window when the data path holds no user folder
// yet. "..." and "Reset to default" change the data path at once; "Ok" creates the user folder.
class DataPathDialog : public QDialog {
    Q_OBJECT
public:
    DataPathDialog(AppSettings& settings, Prompter& prompter, bool program_start,
                   QWidget* parent = nullptr);

    // The dialog's initialisation: false when the user folder exists and "Ok" was performed at
    // once (the dialog is not to be shown).
    bool begin() { return start_.begin(); }
    bool confirmed() const { return start_.confirmed(); }

    QLineEdit* path_field() const { return path_; }
    QPushButton* browse_button() const { return browse_; }
    QPushButton* reset_button() const { return reset_; }
    QPushButton* ok_button() const { return ok_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void browse();
    void reset_to_default();
    void confirm();

    DataPathStart start_;
    Prompter& prompter_;
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Runs the Data Path dialog with auto-login on: true when it ended with "Ok" (at once when the
// user folder exists, without showing the dialog).
bool ShowDataPathDialog(AppSettings& settings, Prompter& prompter, bool program_start,
                        QWidget* parent = nullptr);

}  // namespace kestrun
