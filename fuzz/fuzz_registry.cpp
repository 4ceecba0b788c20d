// Feeds arbitrary bytes as the registry store's file to the registry reads of the program's keys,
// to the number read through its 11-byte buffer, and to a write into the same file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/registry_store.h"
#include "support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    fuzz::clear_scratch_folder();
    // The scratch folder's registry.ini is the store of this process.
    const std::string path = fuzz::write_scratch_file("registry.ini", data, size);
    if (path.empty())
        return 0;

    // The names the program reads, and the first names the file itself holds.
    std::vector<std::string> names = {"BypassLang", "DebugLevel",      "DebugWnd",
                                      "ForceCOM",   "DefaultLanguage", "AppPath"};
    std::vector<std::string> sections;
    list_profile_sections(path, sections);
    if (!sections.empty()) {
        std::vector<ProfileEntry> entries;
        read_profile_keys(path, sections.front(), entries);
        for (std::size_t i = 0; i < entries.size() && i < 4; ++i)
            names.push_back(entries[i].first);
    }

    const RegKey keys[] = {RegKey(RegistryRoot::kCurrentUser, kVelmoraKey),
                           RegKey(RegistryRoot::kUsers, kDefaultLanguageKey),
                           RegKey(RegistryRoot::kLocalMachine, kGoogleEarthKey)};
    for (const RegKey& key : keys) {
        for (const std::string& name : names) {
            std::string text;
            key.query_text(name, text);
            int number = 0;
            key.query_number(name, number);
        }
    }
    int present = 0;
    read_velmora_number_present("DebugLevel", present);
    read_velmora_number("BypassLang", 0);
    read_velmora_text("DebugWnd");

    keys[0].set_number("FuzzNumber", -12345);
    keys[1].set_text("FuzzText", "d\xC3\xA9j\xC3\xA0");
    int number = 0;
    keys[0].query_number("FuzzNumber", number);
    return 0;
}
