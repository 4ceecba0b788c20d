/*
 * Builds the in-memory index of the workout library from the folder tree. Activity folder names
 * come from the user folder, then year folders from the workout folder, each holding month folders
 * and workout files, with every level sorted by name in descending order. scan_library stores the
 * result in the single shared index that library_index returns, and node_path turns a node of that
 * index back into a file path. Stale temporary files met while listing a folder are removed once
 * that folder's listing ends.
 */
#include "workout/library.h"
#include "platform/text_encoding.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "platform/temporary_files.h"

namespace kestrun {
namespace {

namespace fs = std::filesystem;

char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

// Calls `visit(name, is_folder)` for every entry of a folder; a folder that cannot be read has
// no entries.
void for_each_entry(const fs::path& folder, const std::function<void(std::string&&, bool)>& visit) {
    std::error_code ec;
    // The error_code forms never throw, so an unreadable folder just yields nothing.
    fs::directory_iterator it(folder, ec);
    if (ec)
        return;
    // An error while advancing ends the listing with the entries seen so far.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return;
        std::error_code type_ec;
        // type_ec is not checked, so an entry whose type cannot be read counts as a file.
        bool is_folder = it->is_directory(type_ec);
        visit(it->path().filename().string(), is_folder);
    }
}

void sort_descending(std::vector<LibraryNode>& nodes) {
    // Names are sorted descending by character codes, so date-stamped names list the newest first.
    std::sort(nodes.begin(), nodes.end(),
              [](const LibraryNode& a, const LibraryNode& b) { return a.name > b.name; });
}

LibraryNode file_node(std::string&& name, int type) {
    LibraryNode node;
    node.name = std::move(name);
    node.file_type = type;
    return node;
}

LibraryNode folder_node(std::string&& name) {
    LibraryNode node;
    node.name = std::move(name);
    node.is_folder = true;
    return node;
}

// A temporary file of the safe writer is never listed; one left by a killed writer is removed.
bool skip_temporary(std::string_view name, bool& seen) {
    if (!is_temporary_file_name(name))
        return false;
    // This only flags the file; its removal waits until the folder's listing is done.
    seen = true;
    return true;
}

void scan_month(const fs::path& folder, LibraryNode& month) {
    bool temporary_seen = false;
    // Folders below a month are not part of the library.
    for_each_entry(folder, [&](std::string&& name, bool is_folder) {
        // Only files of a known workout type enter a month.
        if (is_folder || skip_temporary(name, temporary_seen))
            return;
        int type = workout_file_type(name);
        if (type >= 0)
            month.children.push_back(file_node(std::move(name), type));
    });
    if (temporary_seen)
        remove_stale_temporary_files(folder.string());
    sort_descending(month.children);
}

void scan_year(const fs::path& folder, LibraryNode& year) {
    bool temporary_seen = false;
    for_each_entry(folder, [&](std::string&& name, bool is_folder) {
        // Every subfolder of a year is taken as a month, and files lying directly in the year are
        // listed too.
        if (is_folder) {
            year.children.push_back(folder_node(std::move(name)));
            return;
        }
        if (skip_temporary(name, temporary_seen))
            return;
        int type = workout_file_type(name);
        if (type >= 0)
            year.children.push_back(file_node(std::move(name), type));
    });
    if (temporary_seen)
        remove_stale_temporary_files(folder.string());
    for (LibraryNode& child : year.children) {
        if (child.is_folder)
            scan_month(folder / child.name, child);
    }
    sort_descending(year.children);
}

bool is_activity_folder_name(std::string_view name) {
    // A folder named just ".act" would be an activity without a name; it is left out.
    return equals_ignoring_case(extension_of(name), "act") && name.rfind('.') > 0;
}

bool find_path(const std::vector<LibraryNode>& nodes, const LibraryNode& target,
               const fs::path& base, std::string& out) {
    for (const LibraryNode& node : nodes) {
        fs::path here = base / node.name;
        // The target is found by address, so it must be a node of this very tree; otherwise out
        // stays unchanged and false comes back.
        if (&node == &target) {
            out = here.string();
            return true;
        }
        if (node.is_folder && find_path(node.children, target, here, out))
            return true;
    }
    return false;
}

}  // namespace

LibraryIndex& library_index() {
    // A single function-local static, built on first use and replaced whole by scan_library.
    static LibraryIndex index;
    return index;
}

int workout_file_type(std::string_view file_name) {
    if (file_name.find('.') == std::string_view::npos)
        return -1;
    std::string_view ext = extension_of(file_name);
    static constexpr std::string_view kExtensions[] = {"lbk", "trl", "chr", "ss", "tkl"};
    // The type is the extension's index: lbk 0, trl 1, chr 2, ss 3, tkl 4.
    for (int type = 0; type < 5; ++type) {
        if (equals_ignoring_case(ext, kExtensions[type]))
            return type;
    }
    return -1;
}

std::string activity_folder(const std::string& name) {
    return library_state().user_folder() + "/" + name + ".act";
}

LibraryIndex scan_library_folders(const LibraryPaths& paths) {
    LibraryIndex index;
    for_each_entry(paths.user_folder(), [&](std::string&& name, bool is_folder) {
        if (!is_folder || !is_activity_folder_name(name))
            return;
        index.activity_names.push_back(name.substr(0, name.rfind('.')));
    });
    // The enumeration order of folders differs between file systems; the names are listed in
    // the order the user reads them, without regard to case.
    std::sort(index.activity_names.begin(), index.activity_names.end(),
              [](const std::string& a, const std::string& b) {
                  // Case folding covers ASCII letters only, and other bytes compare by their char
                  // value.
                  return std::lexicographical_compare(
                      a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lower_ascii(x) < lower_ascii(y); });
              });

    const fs::path workout_folder = paths.workout_folder();
    for_each_entry(workout_folder, [&](std::string&& name, bool is_folder) {
        if (!is_folder)
            return;
        // Library-internal folders and activity folders are not years; any other folder is taken
        // as a year, whatever its name.
        if (equals_ignoring_case(name, "PathLib") || equals_ignoring_case(name, "ActivityLib") ||
            equals_ignoring_case(extension_of(name), "act")) {
            return;
        }
        index.years.push_back(folder_node(std::move(name)));
    });
    for (LibraryNode& year : index.years)
        scan_year(workout_folder / year.name, year);
    sort_descending(index.years);
    return index;
}

void scan_library() {
    LibraryPaths paths = library_state().paths();
    if (!paths.current_activity.empty()) {
        std::error_code ec;
        // When the current activity's workout folder is gone, the activity is cleared both in the
        // saved state and in the paths this scan uses.
        if (!fs::is_directory(paths.workout_folder(), ec)) {
            paths.current_activity.clear();
            library_state().set_current_activity({});
        }
    }
    // The whole index is replaced, so nodes of the previous index must not be kept across a scan.
    library_index() = scan_library_folders(paths);
}

std::string node_path(const LibraryIndex& index, const LibraryNode& node,
                      const std::string& workout_folder) {
    std::string out;
    find_path(index.years, node, workout_folder, out);
    return out;
}

std::string workout_display_text(std::string_view file_name) {
    // 20110207082550.tkl -> 2011/02/07_08:25:50; a short stem leaves its missing parts empty.
    static constexpr struct {
        std::size_t from;
        std::size_t count;
        char after;
    } kParts[] = {{0, 4, '/'}, {4, 2, '/'}, {6, 2, '_'}, {8, 2, ':'}, {10, 2, ':'}, {12, 2, 0}};
    // The stem ends at the first dot.
    const std::string_view stem = file_name.substr(0, file_name.find('.'));
    std::string text;
    text.reserve(19);
    for (const auto& part : kParts) {
        // A short stem still keeps every separator: 2011020708.tkl gives 2011/02/07_08::.
        if (part.from < stem.size())
            text.append(stem.substr(part.from, part.count));
        if (part.after)
            text += part.after;
    }
    return text;
}

}  // namespace kestrun
