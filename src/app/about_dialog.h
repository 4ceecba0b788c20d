#pragma once

#include <QDialog>

class QPushButton;

namespace kestrun {

// The About box: the program icon, the name, the version and a notice; "Info (Dbg)" only when
// the "DebugLevel" switch is set.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);
    QPushButton* info_button() const { return info_; }

private:
    QPushButton* info_ = nullptr;
};

// The Info dialog: the build's facts in a two-column list.
class InfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit InfoDialog(QWidget* parent = nullptr);
};

}  // namespace kestrun
