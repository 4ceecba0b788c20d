/*
 * Manages activities, which are named folders that hold workout files, and keeps the in-memory
 * library index and the current-activity setting in step with the file system. Adding, renaming
 * and deleting an activity check the name and then change the folder, the index's list of activity
 * names and, where needed, the current activity. The activity box lists "Default" first and then
 * the indexed names, so entry n, for n above 0, is activity_names[n-1]. Moving and deleting a
 * workout act on its file and then either rescan the library or remove the single node from the
 * tree. Refusals come back as LibraryResult values carrying the message to show.
 */
#include "workout/activities.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text_encoding.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "ui/string_ids.h"
#include "workout/file_copy.h"
#include "workout/library.h"
#include "workout/track_log_file.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

// These are the characters an activity name may not contain, because the name becomes a folder
// name.
constexpr std::string_view kForbiddenCharacters = "\\/:*?\"<>|";
// The list the refusal shows, ending in one double-quote character.
constexpr std::string_view kForbiddenList = "\\ , / , : , * , ? , < , > , | , \"";
// A workout's file stem must have exactly this many UTF-16 code units. The first four give its
// year folder and the next two its month folder.
constexpr std::size_t kStartNameLength = 14;  // YYYYMMDDhhmmss

// Only ASCII letters are lowered, and all other bytes pass through unchanged.
std::string lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Compares against the current language's "Default" text, ignoring case, so "default" and
// "DEFAULT" both count as that entry.
bool is_default_entry(const std::string& text) {
    return lower(text) == lower(GetText(kStrDefault));
}

// The icon flag defaults to true. The move results below pass false.
UserMessage message(int id, std::string text, bool icon = true) {
    return UserMessage{id, std::move(text), icon};
}

LibraryResult refused(UserMessage m) {
    return LibraryResult{LibraryOutcome::kRefused, std::move(m)};
}

UserMessage activity_exists() {
    return message(kStrActivityExist, GetText(kStrActivityExist));
}

// symlink_status makes a dangling link count as existing. A status error gives an unknown status,
// which counts as absent.
bool path_exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Removes exactly this node, wherever it stands: names repeat between a year and its months.
bool remove_node(std::vector<LibraryNode>& nodes, const LibraryNode* node) {
    // The node is matched by address, not by name, so the first match in depth-first order is
    // erased and the search stops there.
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        if (&*it == node) {
            nodes.erase(it);
            return true;
        }
        if (it->is_folder && remove_node(it->children, node))
            return true;
    }
    return false;
}

}  // namespace

// Any single character from kForbiddenCharacters makes the name invalid. The empty name counts as
// valid here.
bool is_valid_activity_name(std::string_view text) {
    return text.find_first_of(kForbiddenCharacters) == std::string_view::npos;
}

// The checks run in this order: empty name, then the Default entry, then forbidden characters,
// then an existing folder, then creation. An empty name returns a default LibraryResult with no
// message.
LibraryResult add_activity(const std::string& name) {
    if (name.empty())
        return {};
    // "Default" cannot be an activity of its own, so it is refused with the same message as an
    // existing activity.
    if (is_default_entry(name))
        return refused(activity_exists());
    if (!is_valid_activity_name(name)) {
        return refused(message(kStrDoNotEnterCharacters,
                               GetText(kStrDoNotEnterCharacters) + std::string(kForbiddenList)));
    }
    const std::string folder = activity_folder(name);
    if (path_exists(folder))
        return refused(activity_exists());
    std::error_code ec;
    // create_directory returns false when it creates nothing. That case is reported as kFailed
    // with no message.
    if (!fs::create_directory(folder, ec))
        return LibraryResult{LibraryOutcome::kFailed, {}};
    // The name is appended to the end of the index's list and not sorted. The current activity is
    // left unchanged.
    library_index().activity_names.push_back(name);
    return LibraryResult{LibraryOutcome::kDone, {}};
}

// Unlike add_activity, this does not check the new name against the Default entry.
LibraryResult rename_activity(const std::string& old_name, const std::string& new_name) {
    if (new_name.empty())
        return {};
    if (!is_valid_activity_name(new_name)) {
        // Renaming puts one more line break before the list than adding does.
        return refused(message(kStrDoNotEnterCharacters, GetText(kStrDoNotEnterCharacters) +
                                                             "\r\n" + std::string(kForbiddenList)));
    }
    const std::string folder = activity_folder(new_name);
    if (path_exists(folder))
        return refused(activity_exists());
    std::error_code ec;
    // The folder is renamed on disk first. The index and the current activity are changed only
    // after the rename has succeeded.
    fs::rename(activity_folder(old_name), folder, ec);
    if (ec)
        return LibraryResult{LibraryOutcome::kFailed, {}};
    auto& names = library_index().activity_names;
    // If the old name is missing from the index, the new name is appended, so it still shows up in
    // the list.
    auto it = std::find(names.begin(), names.end(), old_name);
    if (it != names.end()) {
        *it = new_name;
    } else {
        names.push_back(new_name);
    }
    // The renamed activity becomes the current one.
    library_state().set_current_activity(new_name);
    return LibraryResult{LibraryOutcome::kDone, {}};
}

// With the English table and the name "Run", this builds "\"Run\" activity\r\nAre you sure you
// want to delete ALL DATA ?".
std::string delete_activity_question(const std::string& name) {
    return "\"" + name + "\" " + lower(GetText(kStrActivity)) + "\r\n" +
           GetText(kStrDeleteAllDataQuestion) + " ?";
}

// The folder is sent to the trash before the name leaves the index. Selection then returns to
// Default, which also rescans the library.
void delete_activity(const std::string& name, Trash& trash) {
    // A failed delete is not reported: the next scan shows what is really there.
    delete_to_recycle_bin(activity_folder(name), trash);
    auto& names = library_index().activity_names;
    // Every occurrence of the name is removed from the index.
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    select_activity(GetText(kStrDefault));
}

// The order here is what current_activity_entry indexes: Default at 0, then the names in index
// order.
std::vector<std::string> activity_box_entries() {
    std::vector<std::string> entries{GetText(kStrDefault)};
    const auto& names = library_index().activity_names;
    entries.insert(entries.end(), names.begin(), names.end());
    return entries;
}

// If the names are [A, B] and the current activity is B, this returns 2. An empty current activity
// or an unknown name returns 0, which is Default.
std::size_t current_activity_entry() {
    const std::string current = library_state().paths().current_activity;
    if (current.empty())
        return 0;
    const auto& names = library_index().activity_names;
    auto it = std::find(names.begin(), names.end(), current);
    return it == names.end() ? 0 : static_cast<std::size_t>(it - names.begin()) + 1;
}

// Picking Default stores an empty current activity. Every selection rescans the library.
void select_activity(const std::string& entry) {
    library_state().set_current_activity(is_default_entry(entry) ? std::string() : entry);
    scan_library();
}

// The current activity is left out of the list. Default is offered only when the current activity
// is not already Default.
std::vector<std::string> move_destinations() {
    const std::string current = library_state().paths().current_activity;
    std::vector<std::string> entries;
    if (!current.empty())
        entries.push_back(GetText(kStrDefault));
    for (const std::string& name : library_index().activity_names) {
        if (name != current)
            entries.push_back(name);
    }
    return entries;
}

// The stem is everything before the last dot. A file whose stem is not 14 units long is left
// alone, and a default result is returned.
LibraryResult move_workout(const std::string& path, const std::string& destination_activity) {
    const std::string file_name = fs::path(path).filename().string();
    const std::string stem = file_name.substr(0, file_name.rfind('.'));
    if (utf16_length(stem) != kStartNameLength)
        return {};

    // An empty destination or the Default entry means the user folder. Any other name means that
    // activity's folder.
    std::string base = destination_activity.empty() || is_default_entry(destination_activity)
                           ? library_state().user_folder()
                           : activity_folder(destination_activity);
    const std::string year = stem.substr(0, 4);
    const std::string month = stem.substr(4, 2);
    // If either the year folder or the month folder cannot be ensured, nothing is copied and a
    // default result is returned.
    if (!ensure_subfolder(base, year) || !ensure_subfolder(base + "/" + year, month))
        return {};

    const std::string target = base + "/" + year + "/" + month + "/" + file_name;
    // The file is copied first and the source removed only after the copy reports kCopyOk. A
    // failed copy leaves the source in place.
    if (copy_file_safely(path, target, false) != kCopyOk) {
        return LibraryResult{LibraryOutcome::kFailed,
                             message(kStrErrorMovingFile, GetText(kStrErrorMovingFile), false)};
    }
    std::error_code ec;
    // A failure to remove the source is ignored. The rescan then shows the file in both places.
    fs::remove(path, ec);
    scan_library();
    return LibraryResult{LibraryOutcome::kDone,
                         message(kStrProcessCompleted, GetText(kStrProcessCompleted), false)};
}

// A path shorter than four characters is refused without calling the trash.
bool delete_to_recycle_bin(const std::string& path, Trash& trash) {
    if (path.size() < 4)
        return false;
    return trash.move_to_trash(path);
}

std::string delete_workout_question() {
    return GetText(kStrSureToDelete);
}

// An empty node path, or a path the trash refuses, returns false and leaves the index untouched.
bool delete_workout_entry(const LibraryNode& node, Trash& trash) {
    LibraryIndex& index = library_index();
    const std::string path = node_path(index, node, library_state().workout_folder());
    if (path.empty() || !delete_to_recycle_bin(path, trash))
        return false;
    // Removing a folder rescans the whole tree. Removing a file erases just its node, so a
    // reference to a file node passed in no longer refers to anything after a true return.
    if (node.is_folder)
        scan_library();
    else
        remove_node(index.years, &node);
    return true;
}

}  // namespace kestrun
