#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestrun {

class QueuedDiagnosticSink;

// The diagnostic window ("SmartUpd Debug"): the diagnostic lines of this run, created hidden at
// start; "OK" hides it again. Lines from any thread reach it one at a time on its own thread.
// The window lives and is destroyed on the window thread.
class DiagnosticWindow : public QDialog {
    Q_OBJECT
public:
    explicit DiagnosticWindow(QWidget* parent = nullptr);
    ~DiagnosticWindow() override;

    // Appends one line; shows the window (the diagnostic output sends lines here only when
    // "DebugLevel" is 2).
    void append_line(const QString& line);
    void clear_lines();
    // "Copy buf string": the edit gets the whole buffer again.
    void copy_buffer();
    int line_count() const;
    QString buffer() const { return buffer_; }

    // Plugs this window into the diagnostic output, or removes it.
    void plug_in();
    void unplug();

private:
    void update_count();

    QString buffer_;
    QPlainTextEdit* edit_ = nullptr;
    QLabel* count_ = nullptr;
    std::shared_ptr<QueuedDiagnosticSink> sink_;
};

}  // namespace kestrun
