#pragma once

#include <string>

namespace kestrun {

// A settings file that is no profile text (binary garbage, a cut UTF-16 file) is renamed to the
// same name with ".damaged" added, replacing an earlier one, so that the start makes a fresh file
// with the defaults instead of writing into it; the diagnostic output says so. True when it was
// set aside.
bool set_aside_damaged_settings_file(const std::string& path);

}  // namespace kestrun
