// Feeds arbitrary bytes as a language file, in whatever encoding they look like, to the
// translation load, the signature check and the language list, and signs a copy of it.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/language.h"
#include "support/scratch_folder.h"
#include "ui/string_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    fuzz::clear_scratch_folder();
    // The program folder is the scratch folder, so its Lang folder is the one listed.
    ::mkdir((fuzz::scratch_folder() + "/Lang").c_str(), 0700);
    const std::string path = fuzz::write_scratch_file("Lang/xx.ini", data, size);
    if (path.empty())
        return 0;

    std::vector<TranslationEntry> table;
    read_translation(path, table);
    uint32_t checksum = 0;
    language_file_checksum(path, checksum);
    CheckLanguageFile(path);

    if (LoadTranslation(path) == 0) {
        // Texts are taken with "<LF>" expanded; a translated text may be as long as the file.
        for (int id : {1, 2, 100, 218, 300})
            GetText(id);
        for (const TranslationEntry& entry : table)
            GetText(entry.id);
    }
    for (const LanguageRecord& language : ListLanguages())
        language.list_text();
    UseBuiltInEnglish();

    const std::string copy = fuzz::write_scratch_file("Lang/signed.ini", data, size);
    if (!copy.empty() && sign_language_file(copy) == 0 &&
        language_file_checksum(copy, checksum) == 0)
        language_file_id_matches(copy, checksum);
    return 0;
}
