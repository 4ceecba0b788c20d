#pragma once

#include <string>

// The start with the desktop session: the XDG autostart entry "kestrun.desktop" in the user's
// autostart folder, whose Exec line holds the quoted executable path and "/startup".
namespace kestrun {

// $XDG_CONFIG_HOME/autostart/kestrun.desktop
std::string autostart_entry_path();

// The entry's text for an executable.
std::string autostart_entry_text(const std::string& executable);

// Writes the entry (replacing an older one). 0 written; -2 it could not be written.
int write_autostart_entry(const std::string& executable);
// Removes the entry. 0 when none is left.
int remove_autostart_entry();
// True when the entry exists and starts `executable` with "/startup".
bool autostart_entry_starts(const std::string& executable);

}  // namespace kestrun
