#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "platform/message.h"
#include "stopwatch/packet_console.h"
#include "ui/qt/qt_message_sink.h"
#include "ui/qt/qt_timer_host.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kestrun {

class Prompter;
class TransferController;

// "Packet (Lapmark)": every report exchanged with the clip in hexadecimal, the text and binary
// packet logs, the typed commands, and the 8 KB memory image read from the stopwatch. Link
// operations go through the transfer window's link.
class PacketDialog : public QDialog {
    Q_OBJECT
public:
    // `packet_dump` is the "PacketDump" switch: the initial state of packet logging.
    PacketDialog(QWidget* parent, Prompter& prompter, TransferController& transfer,
                 int packet_dump);
    ~PacketDialog() override;

    // The dialog's own queue: the packet log and the links it opens post here.
    MessageSink& inbox() { return inbox_; }
    const MemoryImage& image() const { return image_; }
    const PacketRecorder& recorder() const { return recorder_; }
    void apply_language();

    // The buttons, for the window and for tests.
    void open_connection();
    void close_connection();
    void usb_reset();
    void send_command();
    void send_read_segment();
    void read_memory();
    void fill_image();
    void save_image();
    void save_text_log();
    void save_binary_logs();
    void clear_views();
    void clear_logs();

    QCheckBox* log_box() const { return log_box_; }
    QCheckBox* tx_box() const { return tx_box_; }
    QCheckBox* rx_box() const { return rx_box_; }
    QLineEdit* command_edit() const { return command_; }
    QLineEdit* fill_edit() const { return fill_value_; }
    QLineEdit* pause_edit() const { return pause_; }
    QPlainTextEdit* send_view() const { return send_view_; }
    QPlainTextEdit* receive_view() const { return receive_view_; }
    QLineEdit* last_sent() const { return last_sent_; }
    QLineEdit* last_received() const { return last_received_; }
    // The memory view, its text brought up to date first.
    QPlainTextEdit* dump_view();
    QLabel* state_label() const { return state_; }
    QLabel* read_status() const { return read_status_; }
    QLabel* sent_count() const { return sent_count_; }
    QLabel* received_count() const { return received_count_; }
    QPushButton* save_text_button() const { return save_text_; }
    QPushButton* save_binary_button() const { return save_binary_; }
    // "Open connection", "Close connection", "USBReset", the two sends and "Read 8kB".
    std::vector<QPushButton*> link_buttons() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void handle(const Message& message);
    void show_report(const Message& message, bool sent);
    void sync_switches();
    // Redraws the memory view now when it is seen, else when it is next seen.
    void redraw_dump();
    void draw_dump();
    void update_log_captions();
    // The buttons that open, use or close the link stay off while a transfer runs on it.
    void show_link_state();
    // EnsureLink, with the error box when no connected link can be had.
    bool ensure_link();
    void say(const std::string& caption, const std::string& text, int icon);
    std::string save_path(std::string& last_name, const std::string& filter,
                          const std::string& suffix);

    Prompter& prompter_;
    TransferController& transfer_;
    MemoryImage image_{};
    // The memory view's text is made when the dialog is seen, not while it is hidden: most runs
    // of the program never open it.
    bool dump_stale_ = true;
    PacketRecorder recorder_;
    std::size_t sent_bytes_ = 0;
    std::size_t received_bytes_ = 0;
    std::string last_text_log_, last_send_log_, last_receive_log_, last_image_;

    QLineEdit* ids_ = nullptr;
    QCheckBox* log_box_ = nullptr;
    QLabel* state_ = nullptr;
    QPushButton* open_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* reset_ = nullptr;
    QLabel* command_label_ = nullptr;
    QLineEdit* command_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* read_segment_ = nullptr;
    QLabel* tx_label_ = nullptr;
    QLabel* tx_bytes_label_ = nullptr;
    QLabel* sent_count_ = nullptr;
    QPlainTextEdit* send_view_ = nullptr;
    QLineEdit* last_sent_ = nullptr;
    QLabel* rx_label_ = nullptr;
    QLabel* rx_bytes_label_ = nullptr;
    QLabel* received_count_ = nullptr;
    QPushButton* clear_views_ = nullptr;
    QPlainTextEdit* receive_view_ = nullptr;
    QLineEdit* last_received_ = nullptr;
    QCheckBox* tx_box_ = nullptr;
    QCheckBox* rx_box_ = nullptr;
    QPushButton* save_text_ = nullptr;
    QPushButton* save_binary_ = nullptr;
    QPushButton* clear_logs_ = nullptr;
    QPushButton* fill_ = nullptr;
    QLineEdit* fill_value_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* pause_label_ = nullptr;
    QLineEdit* pause_ = nullptr;
    QPlainTextEdit* dump_ = nullptr;
    QLabel* read_status_ = nullptr;

    QtMessageSink inbox_;
    QtTimerHost timers_;
};

}  // namespace kestrun
