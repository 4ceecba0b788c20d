#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;

namespace kestrun {

// "Burn in test": asks for the number of downloads ("No. of test").
class BurnInCountDialog : public QDialog {
    Q_OBJECT
public:
    BurnInCountDialog(QWidget* parent, int last_count);
    int count() const;
    QSpinBox* count_box() const { return count_; }

private:
    QSpinBox* count_ = nullptr;
};

// "Burn-in Test": between two downloads, "Data transfer is completed" and the seconds left;
// "Cancel burn-in test" ends the test.
class BurnInCountdownDialog : public QDialog {
    Q_OBJECT
public:
    explicit BurnInCountdownDialog(QWidget* parent);
    void show_seconds(int seconds_left);
    QLabel* seconds_label() const { return seconds_; }
    QPushButton* cancel_button() const { return cancel_; }

signals:
    void cancel_requested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* seconds_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace kestrun
