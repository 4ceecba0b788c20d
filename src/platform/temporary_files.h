#pragma once

#include <string>
#include <string_view>

// The safe writer's temporary files: ".kestrun-<process id>-<random>.tmp" beside the file they
// will replace, locked by the writing process while it writes. A process killed mid-write leaves
// one behind; the next write into the folder or the next scan of it removes it.
namespace kestrun {

// True for a name of that pattern (a name, not a path).
bool is_temporary_file_name(std::string_view name);

// A fresh name of that pattern for the running process.
std::string make_temporary_file_name();

// Removes the temporary files in `folder` that no running process owns: their process is gone
// and nobody holds their lock. Returns how many were removed.
int remove_stale_temporary_files(const std::string& folder);

}  // namespace kestrun
