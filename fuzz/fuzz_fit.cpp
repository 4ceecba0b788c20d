// Feeds arbitrary bytes as a FIT file to the FIT reader (the decoder with its CRCs, definitions,
// compressed time stamps and chains underneath), and what it accepts to the import, which writes
// it as a track log into a scratch library.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/library_state.h"
#include "support/scratch_folder.h"
#include "workout/fit_crc.h"
#include "workout/fit_reader.h"
#include "workout/imported_workout.h"
#include "workout/xml_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    // A time-zone offset east of UTC, so that local starts cross midnight and year ends.
    constexpr int32_t kOffset = 3600 * 5 + 1800;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ImportedWorkout workout;
    int result = read_fit(bytes, kOffset, workout);
    if (result == kFitImportBadCrc && bytes.size() >= 2) {
        // Most changes break the file's CRC; mended, the input reaches the records.
        const uint16_t crc =
            fit_crc16(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() - 2);
        bytes[bytes.size() - 2] = static_cast<char>(crc & 0xFF);
        bytes[bytes.size() - 1] = static_cast<char>(crc >> 8);
        workout = ImportedWorkout{};
        result = read_fit(bytes, kOffset, workout);
    }
    if (result != kXmlImportOk)
        return 0;

    fuzz::clear_scratch_folder();
    LibraryPaths paths;
    paths.data_path = fuzz::scratch_folder();
    library_state().set_paths(paths);
    ::mkdir(library_state().workout_folder().c_str(), 0700);
    const std::string path = fuzz::write_scratch_file(
        "input.fit", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!path.empty())
        import_workout_xml(path, kOffset);
    return 0;
}
