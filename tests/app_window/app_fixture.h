#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <string>

#include "support/temp_dir.h"

namespace kestrun::testing {

// A program folder with the language files, a home with its XDG folders, a registry store and a
// runtime folder, all inside one temporary folder; the built-in English in use.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The default data path of this home, and its folder "user" that makes later starts skip the
    // Data Path dialog.
    std::string data_path() const;
    void make_user_folder() const;
    void set_switch(const std::string& name, const std::string& value) const;
    std::string global_key(const std::string& key) const;
    std::string user_key(const std::string& key) const;
    // The language the next start chooses: "LastLanguage" of the user.
    void start_in_language(const std::string& list_text, const std::string& file) const;
    void set_global_key(const std::string& key, const std::string& value) const;
    // The environment entries for a kestrun process in this folder.
    std::vector<std::string> environment() const;

    TempDir dir_;
};

// Runs `act` on the next modal dialog once it is open (the dialog's exec() blocks the caller).
void on_next_dialog(std::function<void(QDialog*)> act);

// Every widget under `root` that a user reaches or reads, without an accessible name.
std::vector<std::string> widgets_without_name(QWidget* root);

}  // namespace kestrun::testing
