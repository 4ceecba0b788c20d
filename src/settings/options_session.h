#pragma once

#include <string>
#include <vector>

#include "settings/app_settings.h"
#include "settings/language.h"

// The Options dialog without its window: a copy of the settings block, the data location and the
// language list. The dialog shows it and forwards the user's actions.
namespace kestrun {

struct OptionsOutcome {
    bool saved = false;  // "Save and exit" ended the dialog
    bool language_changed = false;
    bool data_path_changed = false;
    int message_id = 0;  // a refusal to show (caption "Invalid Input"); 0 none
};

class OptionsSession {
public:
    explicit OptionsSession(const AppSettings& settings);

    // The copy the dialog edits; the main window takes it back after "Save and exit".
    const AppSettings& settings() const { return copy_; }
    const std::vector<LanguageRecord>& languages() const { return languages_; }
    // The entry of the language in use, -1 when it is not listed (the built-in English).
    int current_language_index() const { return current_index_; }

    const std::string& shown_path() const { return copy_.data_path; }
    // "..." with a chosen folder (an empty choice changes nothing); nothing is written yet.
    void choose_folder(std::string folder);
    // "Reset": the default data folder.
    void reset_folder();

    // "MaxHeartRate", the top of the heart-rate zones; written with "Save and exit". A value
    // out of 60..250 is not taken.
    int max_heart_rate() const { return max_heart_rate_; }
    void set_max_heart_rate(int bpm);

    // "Save and exit" with the selected language entry (-1 none). `shows_proxy_fields`: the
    // proxy is checked only by a dialog that lets the user enter one.
    OptionsOutcome save_and_exit(int language_index, bool shows_proxy_fields = false);

private:
    AppSettings copy_;
    std::string opening_path_;
    std::vector<LanguageRecord> languages_;
    int current_index_ = -1;
    int max_heart_rate_ = 190;
};

// The proxy entries of a settings copy: 0 acceptable, else the string id of the refusal.
int check_proxy_settings(const AppSettings& settings);

}  // namespace kestrun
