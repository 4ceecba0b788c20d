#pragma once

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "workout/folder_import.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kestrun {

// File > Import folder: imports the files on a worker thread, so the window stays responsive,
// and shows the progress, a line per file and at the end the counts. Cancel stops after the file
// being imported; then the button closes the dialog.
class FolderImportDialog : public QDialog {
    Q_OBJECT
public:
    FolderImportDialog(std::vector<std::string> files, int32_t time_zone_offset,
                       QWidget* parent = nullptr);
    // Cancels the import and waits for the file being imported.
    ~FolderImportDialog() override;

    // Starts the import; showing the dialog starts it too. Runs once.
    void start();
    bool finished() const { return finished_; }
    const FolderImportCounts& counts() const { return counts_; }

    QLabel* status() const { return status_; }
    QProgressBar* bar() const { return bar_; }
    QPlainTextEdit* log() const { return log_; }
    QPushButton* button() const { return button_; }

signals:
    void import_finished();

public slots:
    // Cancel while the import runs; closing once it has ended.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_item(const FolderImportItem& item, std::size_t done, std::size_t total);
    void finish(const FolderImportCounts& counts);

    std::vector<std::string> files_;
    int32_t time_zone_offset_ = 0;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool started_ = false;
    bool finished_ = false;
    FolderImportCounts counts_;
    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QPlainTextEdit* log_ = nullptr;
    QPushButton* button_ = nullptr;
};

}  // namespace kestrun
