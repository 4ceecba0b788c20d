#pragma once

#include <string_view>

// The Sport of a TCX activity, from the name of the activity the workout is filed under: a name
// that holds "run", "jog", "lauf" or "marathon" is "Running"; one that holds "bik", "cycl",
// "velo", "vélo", "fahrrad", "radfahr", "radtour" or "rennrad" is "Biking". Letters A-Z are
// compared without regard to case, and the running words are looked for first ("Run & Bike" is
// "Running"). Every other name, the default activity among them, is "Other".
namespace kestrun {

std::string_view tcx_sport(std::string_view activity_name);

}  // namespace kestrun
