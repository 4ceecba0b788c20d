#pragma once

#include <functional>
#include <string>

// Runs a piece of a test in a forked child, so that process-wide changes (a file-size limit, a
// mount namespace, a kill) stay there. The child reports what it found wrong as text.
namespace kestrun::testing {

struct ChildReport {
    bool exited = false;   // ended by _exit, not by a signal
    int signal = 0;        // the signal that ended it, if any
    std::string problems;  // empty when every check in the child held
};

// `body` returns the problems it found ("" for none); "SKIP: why" asks the test to be skipped.
ChildReport run_in_child(const std::function<std::string()>& body);

}  // namespace kestrun::testing
