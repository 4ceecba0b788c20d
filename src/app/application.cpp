/*
 * Runs the desktop program from its command line to the end of the event loop. It parses the start
 * options, answers the options that end without a window (version, help, autostart) and then
 * builds the Qt application. If the lock is held elsewhere and the single-instance switch is 1, it
 * hands over to the running instance. Otherwise it builds and initialises the main window and
 * turns session-end requests and end signals into calls of its end_session. With DebugLevel 2 it
 * shows the diagnostic window at the stored rectangle, and with any nonzero level it writes that
 * window's frame back.
 */
#include "app/application.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_icon.h"
#include "app/core/app_version.h"
#include "app/core/autostart.h"
#include "app/core/start_options.h"
#include "app/diagnostic_window.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "platform/program_folder.h"
#include "settings/registry_switches.h"
#include "ui/qt/qt_prompter.h"

namespace kestrun {

namespace {

// Writes the usage text to standard output; run_option calls it for --help and -h.
void print_help() {
    std::printf(
        "Usage: kestrun [/startup | OPTION]\n"
        "The Kestrun window: the workout library and the downloads of the lap stopwatch.\n"
        "\n"
        "  /startup            start hidden: initialise, save the settings and end\n"
        "                      (the start with the desktop session uses it)\n"
        "  --autostart-on      start Kestrun with the desktop session\n"
        "                      (writes ~/.config/autostart/kestrun.desktop)\n"
        "  --autostart-off     no longer start it with the desktop session\n"
        "  --select FILE       select the workout file of this name (20261128081000.tkl)\n"
        "  --tab laps|chart|map  bring this tab of the workout page to the front\n"
        "  --version           print the version and end\n"
        "  --help              print this help and end\n"
        "\n"
        "Settings: Watch.ini in the program folder (KESTRUN_PROGRAM_DIR overrides it).\n"
        "The command-line companion is kestrun-cli.\n");
}

// readlink writes no terminating NUL, so the string is built from the returned length; one byte of
// the buffer is kept free. On failure or an empty result the bare name "kestrun" is used.
std::string executable_path() {
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : "kestrun";
}

// The options that end before any window: -1 when the command line is for the window.
int run_option(const std::string& command_line) {
    // The options are compared with the whole joined command line, so each one is recognised only
    // when it stands alone; "--version --help" falls through to the window.
    if (command_line == "--version") {
        std::printf("kestrun %s\n", version_three_part().c_str());
        return 0;
    }
    if (command_line == "--help" || command_line == "-h") {
        print_help();
        return 0;
    }
    if (command_line == "--autostart-on") {
        // Used for --autostart-on: a failed write prints the entry's path to standard error and
        // ends with exit code 1.
        if (write_autostart_entry(executable_path()) != 0) {
            std::fprintf(stderr, "kestrun: cannot write %s\n", autostart_entry_path().c_str());
            return 1;
        }
        return 0;
    }
    // remove_autostart_entry returns 0 whenever no entry is left, so turning autostart off when it
    // was never on also succeeds.
    if (command_line == "--autostart-off")
        return remove_autostart_entry() == 0 ? 0 : 1;
    // -1 tells run_kestrun that the command line is for the window.
    return -1;
}

// A desktop session that ends, a shutdown or a terminal's Ctrl+C send a signal; the handler only
// writes one byte, and the event loop runs the exit sequence when it reads it.
int g_signal_pipe[2] = {-1, -1};

// Only write() runs in the handler, because it is async-signal-safe; the byte's value is never
// examined by the reader.
void on_end_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signal_pipe[1], &byte, 1);
}

// If the socket pair cannot be made, no handlers are installed and the three signals keep their
// default action.
void watch_end_signals(MainWindow& window, QObject* owner) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signal_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [&window, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = read(g_signal_pipe[0], &byte, 1);
        // The notifier is switched off after the first byte, so a second signal never calls
        // end_session again.
        notifier->setEnabled(false);
        window.end_session();
    });
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of failing them with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal_number, &action, nullptr);
}

// For the start-up benchmark: with KESTRUN_EXIT_AT_FIRST_PAINT set, the process ends as soon as
// the main window has painted once, without the exit sequence.
class FirstPaintExit : public QObject {
public:
    // The zero-delay timer lets the current paint finish before _exit, which skips destructors and
    // atexit handlers; the event is still passed on unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { _exit(0); });
        return QObject::eventFilter(watched, event);
    }
};

// If a modal dialog is open, it is raised and activated in place of the main window, which is
// first restored from a minimised or hidden state.
void bring_forward(QWidget* window) {
    QWidget* popup = QApplication::activeModalWidget();
    QWidget* target = popup ? popup : window;
    window->showNormal();
    window->raise();
    target->show();
    target->raise();
    target->activateWindow();
}

}  // namespace

// Exit codes: 2 for a bad start option, the windowless option's own code, 0 when deferring or when
// the window ends early, else the event loop's result.
int run_kestrun(int argc, char** argv) {
    StartOptions start;
    std::string error;
    // argv + 1 skips the program name.
    if (parse_start_options(std::vector<std::string>(argv + 1, argv + argc), start, error) != 0) {
        std::fprintf(stderr, "kestrun: %s\n", error.c_str());
        return 2;
    }
    const std::string& command_line = start.command_line;
    const int option = run_option(command_line);
    if (option >= 0)
        return option;

    // The QApplication is created only after the windowless options, so those options return
    // before any Qt application exists.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrun"));
    QApplication::setApplicationVersion(QString::fromStdString(version_three_part()));
    QApplication::setDesktopFileName(QStringLiteral("kestrun"));
    QApplication::setWindowIcon(app_icon());
    // The window may be hidden (a /startup start), so closing it must not end the program; ending
    // goes through end_session.
    QApplication::setQuitOnLastWindowClosed(false);

    // The lock is taken even when several instances may run, so that only its holder listens.
    SingleInstance instance;
    // Only when the lock is held elsewhere and the switch is exactly 1 does this start hand over
    // and end with 0.
    if (!instance.acquire() && single_instance_switch() == 1) {
        QtPrompter prompter;
        defer_to_running_instance(instance, prompter);
        return 0;
    }

    MainWindowOptions options;
    options.command_line = command_line;
    options.select_workout = start.select;
    options.start_tab = start.tab;
    MainWindow window(options);
    // A session manager's commit request takes the same path as the end signals, into end_session.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.end_session(); });
    // A window that fails to initialise ends the process with 0 without entering the event loop.
    if (!window.initialise())
        return 0;
    // The listener is registered only after initialise, so a later start can only bring forward a
    // window that is ready.
    instance.listen([&window] { bring_forward(&window); });
    watch_end_signals(window, &application);
    FirstPaintExit first_paint_exit;
    if (qEnvironmentVariableIsSet("KESTRUN_EXIT_AT_FIRST_PAINT"))
        window.installEventFilter(&first_paint_exit);
    if (window.started_hidden())
        window.hide();
    else
        window.show();

    DiagnosticWindow diagnostics;
    int level = 0;
    const bool level_present = debug_level_present(level);
    // The stored rectangle holds edges, so it is turned into a width and height: left 100 and
    // right 500 give a width of 400.
    if (level_present && level == 2) {
        DebugWindowRect rect;
        if (read_debug_window_rect(rect))
            diagnostics.setGeometry(rect.left, rect.top, rect.right - rect.left,
                                    rect.bottom - rect.top);
        diagnostics.plug_in();
        diagnostics.show();
    }
    // At any nonzero level the frame is written back, even when the window was never shown because
    // the level is not 2.
    if (level_present && level != 0) {
        const QRect frame = diagnostics.frameGeometry();
        write_debug_window_rect({frame.top(), frame.left(), frame.left() + frame.width(),
                                 frame.top() + frame.height()});
    }
    // When the window reports that it has already exited, the event loop is skipped and the
    // process ends with 0.
    if (window.exited())
        return 0;
    return application.exec();
}

}  // namespace kestrun
