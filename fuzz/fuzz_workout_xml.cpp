// Feeds arbitrary bytes as a GPX and as a TCX document to the import readers (the streaming XML
// reader over libexpat underneath), and what they accept to the import, which writes it as a
// track log into a scratch library.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/library_state.h"
#include "support/scratch_folder.h"
#include "workout/imported_workout.h"
#include "workout/workout_xml.h"
#include "workout/xml_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    // A time-zone offset east of UTC, so that local starts cross midnight and year ends.
    constexpr int32_t kOffset = 3600 * 5 + 1800;
    ImportedWorkout gpx;
    ImportedWorkout tcx;
    const bool gpx_read = read_gpx(document, kOffset, gpx) == kXmlImportOk;
    const bool tcx_read = read_tcx(document, kOffset, tcx) == kXmlImportOk;
    if (!gpx_read && !tcx_read)
        return 0;

    fuzz::clear_scratch_folder();
    LibraryPaths paths;
    paths.data_path = fuzz::scratch_folder();
    library_state().set_paths(paths);
    ::mkdir(library_state().workout_folder().c_str(), 0700);
    const std::string path =
        fuzz::write_scratch_file(gpx_read ? "input.gpx" : "input.tcx", data, size);
    if (!path.empty())
        import_workout_xml(path, kOffset);
    return 0;
}
