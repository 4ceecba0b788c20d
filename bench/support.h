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

// The least work that leaves `bytes` durably at `path`, as a safe writer must: write(2) into a
// temporary file beside it, fsync, rename over it, fsync of the folder. Milliseconds it took, or
// a negative number when a call failed.
double durable_write_ms(const std::string& bytes, const std::string& path);
// The whole file, or an empty string.
std::string read_file(const std::string& path);

// The short mode (KESTRUN_BENCH_SHORT set, as scripts/bench-checks runs every benchmark in CI):
// each benchmark runs once, so that its own checks run; its figures then mean nothing.
bool short_mode();
// `full` iterations, or 1 in the short mode.
int iterations(int full);
// `full` seconds, or so little that one iteration is enough in the short mode.
double min_seconds(double full);

}  // namespace kestrun::bench
