#pragma once

// The start of the desktop program: the command line, the single instance, the main window shown
// or hidden, the diagnostic window, and the event loop until the exit sequence has run.
namespace kestrun {

// The process's exit code.
int run_kestrun(int argc, char** argv);

}  // namespace kestrun
