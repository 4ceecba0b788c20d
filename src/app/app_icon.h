#pragma once

#include <QIcon>

namespace kestrun {

// The program's icon (the stopwatch), in the sizes compiled into the program.
QIcon app_icon();

}  // namespace kestrun
