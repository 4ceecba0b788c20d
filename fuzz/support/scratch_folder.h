#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A private folder for the files a fuzz target writes: made once per process, emptied before
// each input, removed when the process ends. Making it also points the program folder, the
// registry store, the home folder and the XDG data and configuration folders into it, so a target
// never reads or writes the user's own settings or data.
namespace kestrun::fuzz {

// The folder, without a trailing slash.
const std::string& scratch_folder();
// Removes every file and folder inside the scratch folder.
void clear_scratch_folder();
// Writes `data` to `name` inside the scratch folder and gives its full path ("" when it failed).
std::string write_scratch_file(const std::string& name, const uint8_t* data, std::size_t size);

}  // namespace kestrun::fuzz
