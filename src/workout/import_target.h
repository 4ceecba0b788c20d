#pragma once

#include <functional>
#include <string>

#include "workout/import.h"

// The steps every import shares around its write (a copied track log or session file, a
// converted GPX or TCX workout): where the file goes, the refusal when the library holds it,
// the year and month folders, and the end with the rescan and "Import file is done".
namespace kestrun {

struct ImportTarget {
    std::string file_name;  // the bare name in the library
    std::string path;       // <workout folder>/<YYYY>/<MM>/<file_name>
};

// For `file_name`, whose first six characters are the year and month: true when the caller may
// write `target.path` (its folders exist). False with `refusal` set to what the import returns:
// "File exist error !" with the name (and the path as its library path) when a file or link is
// there already (kRefused), or kFailed with the folder's name when the year or month folder
// cannot be made.
bool prepare_import_target(const std::string& file_name, ImportTarget& target,
                           ImportResult& refusal);

// After the write: the library is rescanned and the import is done with "Import file is done".
ImportResult finish_import(const ImportTarget& target);
// After the write, without the rescan: "Import file is done"; or, when the import was cancelled
// meanwhile, the written file removed again and kNothing.
ImportResult import_written(const ImportTarget& target, const std::function<bool()>& cancelled);

// An import that ends with a message and nothing written.
ImportResult import_refusal(LibraryOutcome outcome, int text_id, std::string text);

}  // namespace kestrun
