#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QSocketNotifier;

namespace kestrun {

class Prompter;

// One running Kestrun per user and program folder: an advisory lock on a file stands in for the
// named mutex "Kestrun_INSTANCE" (the system drops it when the process ends, however it ends, and
// taking it writes nothing to disk), and a local socket named after the window class
// "WATCH_30591" lets a second start ask the first to come forward.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first (it holds the lock from now on).
    bool acquire();
    // Asks the running instance to come forward; true when it answered.
    bool ask_first_to_come_forward();
    // Listens for later starts; `come_forward` runs on this thread for each. Only the holder of
    // the lock listens: any other start would take the running instance's socket from it.
    void listen(std::function<void()> come_forward);
    bool holds_lock() const { return holds_lock_; }

    static QString lock_file_path();
    static QString server_name();

private:
    void answer_one();

    int lock_fd_ = -1;
    bool holds_lock_ = false;
    int server_fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> come_forward_;
};

// A start while another instance holds the lock: asks it to come forward, and when it does not
// answer in time (busy on its window thread, or still starting) tells the user, in the language
// the user's next start would use, that Kestrun already runs and is busy. This start then ends in
// either case: two processes must never write one settings file and one library.
void defer_to_running_instance(SingleInstance& instance, Prompter& prompter);

}  // namespace kestrun
