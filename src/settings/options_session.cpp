/*
 * Keeps the Options dialog's state: a copy of the settings, the data path at opening, the language
 * list and the maximum heart rate. Changes are applied only in save_and_exit, in a fixed order.
 * The chosen language and the last-language record come first, then the proxy check may refuse.
 * Only after that are a changed data path and heart rate applied.
 */
#include "settings/options_session.h"

#include <charconv>

#include "platform/text_encoding.h"
#include "settings/library_state.h"
#include "settings/settings_keys.h"
#include "settings/settings_store.h"
#include "ui/string_ids.h"

namespace kestrun {

OptionsSession::OptionsSession(const AppSettings& settings)
    : copy_(settings),
      opening_path_(settings.data_path),
      languages_(ListLanguages()),
      max_heart_rate_(read_max_heart_rate()) {
    // The last entry whose list text matches the language in use wins; an empty name leaves the
    // index at -1.
    const std::string in_use = current_language().name;
    for (std::size_t i = 0; i < languages_.size(); ++i) {
        if (!in_use.empty() && languages_[i].list_text() == in_use)
            current_index_ = static_cast<int>(i);
    }
}

void OptionsSession::choose_folder(std::string folder) {
    // Example: "/data//" becomes "/data"; a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!folder.empty())
        copy_.data_path = std::move(folder);
}

void OptionsSession::reset_folder() {
    copy_.data_path = default_data_path();
}

void OptionsSession::set_max_heart_rate(int bpm) {
    // A value out of range is ignored and the previous rate stays.
    if (is_valid_max_heart_rate(bpm))
        max_heart_rate_ = bpm;
}

int check_proxy_settings(const AppSettings& settings) {
    // Only a manual proxy, enabled with auto-detect off, is checked.
    if (settings.proxy_enable != 1 || settings.auto_detect_proxy != 0)
        return 0;
    if (settings.proxy_host.empty())
        return kStrInvalidProxyHost;
    return 0;  // the port is a 16-bit number already, so it is never above 65535
}

OptionsOutcome OptionsSession::save_and_exit(int language_index, bool shows_proxy_fields) {
    OptionsOutcome outcome;
    if (language_index >= 0 && language_index < static_cast<int>(languages_.size())) {
        const LanguageRecord& chosen = languages_[static_cast<std::size_t>(language_index)];
        // Choosing the language already in use does nothing; language_changed needs SelectLanguage
        // to return 0.
        if (chosen.list_text() != current_language().name && SelectLanguage(chosen) == 0)
            outcome.language_changed = true;
        // Saved whenever the index is valid, even when the language did not change.
        SaveLastLanguage(copy_.current_user);
    }
    // A dialog without proxy fields cannot mend a bad proxy entry, so it must not refuse on it.
    if (shows_proxy_fields) {
        outcome.message_id = check_proxy_settings(copy_);
        // A refusal returns with saved false, but a language chosen above stays applied.
        if (outcome.message_id != 0)
            return outcome;
    }
    // Compared ignoring case, so "C:/Data" and "c:/data" count as unchanged.
    if (!equals_ignoring_case(copy_.data_path, opening_path_)) {
        outcome.data_path_changed = true;
        library_state().set_data_path(copy_.data_path);
    }
    // Written only when it differs from the stored value.
    if (max_heart_rate_ != read_max_heart_rate())
        write_max_heart_rate(max_heart_rate_);
    outcome.saved = true;
    return outcome;
}

}  // namespace kestrun
