// Feeds an arbitrary 8 KB stopwatch memory image to the download: the directory scan, the chains
// of lap blocks and the BCD decoding, then files what it found as workouts and reads them back.
//
// Input: the image (missing bytes read as 0xFF, as erased memory does); a byte after the 8192
// names the read, counted from 1, that fails as a clip that stopped answering would.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/message.h"
#include "settings/library_state.h"
#include "stopwatch/download.h"
#include "stopwatch/stopwatch_memory.h"
#include "support/scratch_folder.h"
#include "workout/stopwatch_session.h"
#include "workout/track_log_file.h"

namespace {

class DiscardingSink : public kestrun::MessageSink {
public:
    void post(kestrun::Message) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    fuzz::clear_scratch_folder();
    std::array<uint8_t, kStopwatchMemorySize> image;
    image.fill(0xFF);
    std::copy_n(data, std::min(size, image.size()), image.begin());
    const int failing_read = size > image.size() ? data[image.size()] : -1;

    int reads = 0;
    const MemoryReader read = [&](uint16_t address, uint8_t count, uint8_t* out) -> ReadResult {
        if (++reads == failing_read)
            return {-1, kReadErrorTimeout};
        if (count == 0 || count > kMaxReadCount || address + count > image.size())
            return {-1, kReadErrorLength};
        std::copy_n(image.begin() + address, count, out);
        return {0, 0};
    };
    DiscardingSink owner;
    SessionTable table;
    run_download(read, owner, table);
    stopwatch_identification();

    LibraryPaths paths;
    paths.data_path = fuzz::scratch_folder();
    library_state().set_paths(paths);
    ::mkdir(library_state().workout_folder().c_str(), 0700);
    std::vector<std::string> saved;
    write_stopwatch_sessions(table.snapshot(), saved);
    for (std::size_t i = 0; i < saved.size() && i < 3; ++i) {
        TrackLog track;
        Workout workout;
        HeaderTimeShift shift;
        std::string name;
        read_track_log(saved[i], &track, &workout, &shift, &name);
    }
    return 0;
}
