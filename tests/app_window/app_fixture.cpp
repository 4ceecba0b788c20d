/*
 * Builds the surroundings every window test runs in, plus helpers those tests share. SetUp fills
 * one temporary folder with a program folder holding copies of the source language files, a home
 * with XDG config, data and runtime folders, and a registry store file, then points the
 * environment at them, makes sure the single QApplication exists and switches to the built-in
 * English. The key helpers read and write settings through the same functions the program uses,
 * and environment() hands the same paths to a child kestrun process. on_next_dialog drives modal
 * dialogs, and widgets_without_name checks accessible names.
 */
#include "app_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "platform/profile.h"
#include "platform/registry_store.h"
#include "settings/language.h"
#include "settings/settings_ini.h"

namespace kestrun::testing {

namespace {

// One QApplication for the whole test process, made on the first call and never deleted; argc and
// argv are static because QApplication keeps referring to them for its whole life.
QApplication& application() {
    static int argc = 1;
    static char name[] = "test_app_window";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Polls of on_next_dialog that never met a dialog end with their test.
QObject& pending_polls() {
    // Parent of every poll timer; it outlives all tests so TearDown can delete its children
    // between them.
    static QObject* parent = new QObject;
    return *parent;
}

}  // namespace

void AppTest::SetUp() {
    namespace fs = std::filesystem;
    const std::string program = dir_.file("program");
    fs::create_directories(program + "/Lang");
    for (const auto& entry : fs::directory_iterator(KESTRUN_SOURCE_LANG_DIR)) {
        if (entry.path().extension() == ".ini")
            fs::copy_file(entry.path(), program + "/Lang/" + entry.path().filename().string());
    }
    fs::create_directories(dir_.file("home/.config"));
    fs::create_directories(dir_.file("run"));
    // The XDG base directory rules ask for a runtime folder that only its owner can use, which
    // owner_all gives.
    fs::permissions(dir_.file("run"), fs::perms::owner_all);
    // The 1 overwrites values from the outer environment, so nothing the program reads points
    // outside the temporary folder.
    setenv("KESTRUN_PROGRAM_DIR", program.c_str(), 1);
    setenv("HOME", dir_.file("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir_.file("home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir_.file("home/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.file("run").c_str(), 1);
    setenv("KESTRUN_REGISTRY", dir_.file("registry.ini").c_str(), 1);
    application();
    UseBuiltInEnglish();
}

void AppTest::TearDown() {
    // A poll whose dialog never opened would otherwise keep firing into the next test.
    qDeleteAll(pending_polls().children());
    // Earlier code may switch language; each test ends as it started, in the built-in English.
    UseBuiltInEnglish();
}

std::string AppTest::data_path() const {
    return dir_.file("home/.local/share/Kestrun/user");
}

void AppTest::make_user_folder() const {
    std::filesystem::create_directories(data_path() + "/user");
}

void AppTest::set_switch(const std::string& name, const std::string& value) const {
    // A failing ASSERT_TRUE here leaves only this helper, not the calling test.
    ASSERT_TRUE(RegKey(RegistryRoot::kCurrentUser, kVelmoraKey).set_text(name, value));
}

std::string AppTest::global_key(const std::string& key) const {
    std::string text;
    read_global_text(key, text);
    return text;
}

std::string AppTest::user_key(const std::string& key) const {
    std::string text;
    read_section_text("user", key, text);
    return text;
}

void AppTest::start_in_language(const std::string& list_text, const std::string& file) const {
    write_global_text("Current_User", "user");
    // Stored as list text and file joined by a comma, for example "German (Deutsch),de.ini";
    // Current_User is set so the next start reads this user's section.
    write_section_text("user", "LastLanguage", list_text + "," + file);
}

void AppTest::set_global_key(const std::string& key, const std::string& value) const {
    write_global_text(key, value);
}

std::vector<std::string> AppTest::environment() const {
    std::vector<std::string> env;
    for (const char* name : {"KESTRUN_PROGRAM_DIR", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                             "XDG_RUNTIME_DIR", "KESTRUN_REGISTRY"})
        env.push_back(std::string(name) + "=" + std::getenv(name));
    // The child runs on Qt's offscreen platform and needs no display.
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

void on_next_dialog(std::function<void(QDialog*)> act) {
    auto* poll = new QTimer(&pending_polls());
    // Polls every 10 ms because the call that opens the dialog blocks in exec(); only the event
    // loop inside that exec() runs this timer.
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped and scheduled for deletion before act runs, so an event loop inside act cannot
        // fire it again; deleteLater because this runs in the timer's own signal.
        poll->stop();
        poll->deleteLater();
        act(dialog);
    });
    poll->start();
}

std::vector<std::string> widgets_without_name(QWidget* root) {
    std::vector<std::string> missing;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const bool reached = widget->focusPolicy() != Qt::NoFocus;
        const bool read = qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget);
        const bool control =
            qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
            qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QPlainTextEdit*>(widget);
        // Kept are controls that take focus, and labels or group boxes that have a parent whatever
        // their focus.
        if (!(control || (read && widget->parent() != nullptr)) || (!reached && !read))
            continue;
        // Qt's own parts of a composite control (scroll bars, headers, the line edit of a spin
        // box) carry no object name; ours all have one.
        if (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (widget->accessibleName().isEmpty())
            missing.push_back(widget->objectName().toStdString());
    }
    return missing;
}

}  // namespace kestrun::testing
