#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace kestrun::bench {

// Peak resident memory of this process so far, in bytes (VmHWM).
std::size_t peak_resident_bytes();
// Sets the peak back to the current resident size, so one benchmark's peak is its own.
void reset_peak_resident();

// A temporary data folder of this benchmark program, made the library's data path with its user
// and workout folders; removed with everything in it when the program ends.
const std::string& temp_library();

double milliseconds_since(std::chrono::steady_clock::time_point start);

}  // namespace kestrun::bench
