#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "platform/hid_transport.h"
#include "stopwatch/transfer_controller.h"
#include "ui/qt/qt_message_sink.h"
#include "ui/qt/qt_timer_host.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kestrun {

// The "Data Transfer" window: the step line, the progress bar, Cancel, the log and its check box
// over a TransferController. Every transfer (the stopwatch download, the memory dump) runs in it;
// worker threads reach it only through its message queue.
class TransferDialog : public QDialog, public TransferView {
    Q_OBJECT
public:
    // `result_window` receives the relayed end messages (the main window's queue).
    TransferDialog(QWidget* parent, MessageSink& result_window, HidTransport& transport,
                   TransferOptions options = {});
    ~TransferDialog() override;

    TransferController& controller() { return *controller_; }
    // The window's own queue: links made by the controller post here.
    MessageSink& inbox() { return inbox_; }

    QLabel* step_label() const { return step_; }
    QProgressBar* progress_bar() const { return progress_; }
    QPushButton* cancel_button() const { return cancel_; }
    QPlainTextEdit* log_edit() const { return log_; }
    QCheckBox* log_box() const { return log_box_; }

    // TransferView
    void set_caption(const std::string& text) override;
    void set_step_text(const std::string& text) override;
    void set_cancel_text(const std::string& text) override;
    void set_log_text(const std::string& text) override;
    void set_progress_range(int low, int high) override;
    void set_progress_position(int position) override;
    void show_window(bool full_height) override;
    void hide_window() override;
    bool log_box_ticked() const override;
    void use_fixed_width_log_font() override;

    // The texts of the current language.
    void apply_language();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void dispatch(const Message& message);

    QLabel* step_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QCheckBox* log_box_ = nullptr;
    // What the log edit shows, with the log's "\r\n" line ends; new lines are appended to it.
    std::string shown_log_;

    QtMessageSink inbox_;
    QtTimerHost timers_;
    // Last: the controller and its link go first, before the queue and timers they use.
    std::unique_ptr<TransferController> controller_;
};

}  // namespace kestrun
