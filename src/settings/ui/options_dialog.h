#pragma once

#include <QDialog>

#include "settings/options_session.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kestrun {

class Prompter;

// The Options dialog: the data location and the language, on a copy of the settings block, and
// the map's tile downloads (off until the user turns them on), saved with "Save and exit".
// After "Save and exit" the main window takes the copy back (settings()) and reads outcome().
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(const AppSettings& settings, Prompter& prompter, QWidget* parent = nullptr);

    const AppSettings& settings() const { return session_.settings(); }
    const OptionsOutcome& outcome() const { return outcome_; }

    QLineEdit* path_field() const { return path_; }
    QListWidget* language_list() const { return languages_; }
    QPushButton* browse_button() const { return browse_; }
    QPushButton* reset_button() const { return reset_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }
    QCheckBox* tile_download_box() const { return tile_download_; }
    QLineEdit* tile_address_field() const { return tile_address_; }
    QSpinBox* max_heart_rate_field() const { return max_heart_rate_; }

private:
    void browse();
    void reset_folder();
    void save_and_exit();

    OptionsSession session_;
    Prompter& prompter_;
    OptionsOutcome outcome_;
    QLineEdit* path_ = nullptr;
    QListWidget* languages_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QCheckBox* tile_download_ = nullptr;
    QLineEdit* tile_address_ = nullptr;
    QSpinBox* max_heart_rate_ = nullptr;
};

}  // namespace kestrun
