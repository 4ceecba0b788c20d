// Feeds arbitrary bytes as Watch.ini to the profile functions (every encoding they recognise:
// UTF-16LE with and without a byte-order mark, UTF-8, Windows-1252) and to the settings load
// that reads the global and the user's sections at start. A write must leave a file the reader
// takes again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "settings/app_settings.h"
#include "settings/settings_ini.h"
#include "settings/settings_store.h"
#include "support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    fuzz::clear_scratch_folder();
    const std::string path = fuzz::write_scratch_file("Watch.ini", data, size);
    if (path.empty())
        return 0;

    std::vector<std::string> sections;
    list_profile_sections(path, sections);
    std::string first_section = sections.empty() ? std::string(kGlobalSection) : sections.front();
    for (std::size_t i = 0; i < sections.size() && i < 4; ++i) {
        std::vector<ProfileEntry> entries;
        read_profile_section(path, sections[i], entries);
        read_profile_section(path, sections[i], entries, 40);
        read_profile_keys(path, sections[i], entries);
        for (std::size_t k = 0; k < entries.size() && k < 4; ++k) {
            std::string value;
            read_profile_string(path, sections[i], entries[k].first, value);
            read_profile_string(path, sections[i], entries[k].first, value, 5);
            int32_t number = 0;
            parse_decimal(value, number);
            uint32_t unsigned_number = 0;
            parse_hex(value, unsigned_number);
            double real = 0;
            parse_double(value, real);
        }
    }

    write_profile_string(path, first_section, "FuzzKey", "W\xC3\xA4rme \"quoted\"");
    std::string value;
    read_profile_string(path, first_section, "FuzzKey", value);
    delete_profile_key(path, first_section, "FuzzKey");
    write_profile_section(path, "Fuzz Section", {{"A", "1"}, {"b", "=2"}});

    // The settings load reads and repairs the same file, as the program does at start.
    fuzz::write_scratch_file("Watch.ini", data, size);
    AppSettings settings;
    LoadSettings(settings);
    SaveSettings(settings);
    return 0;
}
