#include "workout/import_target.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/text_format.h"
#include "settings/language.h"
#include "settings/library_state.h"
#include "ui/string_ids.h"
#include "workout/library.h"
#include "workout/track_log_file.h"

namespace kestrun {

ImportResult import_refusal(LibraryOutcome outcome, int text_id, std::string text) {
    ImportResult result;
    result.outcome = outcome;
    result.message = UserMessage{text_id, std::move(text), false};
    return result;
}

bool prepare_import_target(const std::string& file_name, ImportTarget& target,
                           ImportResult& refusal) {
    const std::string base = library_state().workout_folder();
    const std::string year = file_name.substr(0, 4);
    const std::string month = file_name.substr(4, 2);
    target.file_name = file_name;
    target.path = base + "/" + year + "/" + month + "/" + file_name;

    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(target.path, ec))) {
        refusal = import_refusal(LibraryOutcome::kRefused, kStrFileExistError,
                                 GetText(kStrFileExistError) + "\r\n\r\n" + file_name);
        refusal.library_path = target.path;
        return false;
    }
    // Without its folder nothing can be written; the user hears which folder it is.
    const std::string year_folder = base + "/" + year;
    for (const auto& [parent, name] : {std::pair{base, year}, std::pair{year_folder, month}}) {
        if (!ensure_subfolder(parent, name)) {
            refusal = import_refusal(LibraryOutcome::kFailed, kStrImportFolderNotMade,
                                     format_text(GetText(kStrImportFolderNotMade).c_str(),
                                                 (parent + "/" + name).c_str()));
            refusal.message.exclamation_icon = true;
            return false;
        }
    }
    return true;
}

ImportResult finish_import(const ImportTarget& target) {
    scan_library();
    return import_written(target, {});
}

ImportResult import_written(const ImportTarget& target, const std::function<bool()>& cancelled) {
    // The file was new (a name already taken is refused before the write), so removing it
    // leaves the library as it was.
    if (cancelled && cancelled()) {
        std::error_code ec;
        std::filesystem::remove(target.path, ec);
        // Month and year folders made for it go too, when nothing else is in them.
        const std::filesystem::path month = std::filesystem::path(target.path).parent_path();
        if (std::filesystem::remove(month, ec))
            std::filesystem::remove(month.parent_path(), ec);
        return {};
    }
    ImportResult result =
        import_refusal(LibraryOutcome::kDone, kStrImportFileDone, GetText(kStrImportFileDone));
    result.file_name = target.file_name;
    result.library_path = target.path;
    return result;
}

}  // namespace kestrun
