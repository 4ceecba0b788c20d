/*
 * Runs a test body in a forked child and sends the string it returns back through a pipe. The
 * parent collects that text as the report's problems along with how the child ended: exited, or
 * killed by a signal.
 */
#include "child_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kestrun::testing {

ChildReport run_in_child(const std::function<std::string()>& body) {
    ChildReport report;
    int channel[2];
    // Without a pipe or a child the report carries only the problem text.
    if (::pipe(channel) != 0) {
        report.problems = "no pipe";
        return report;
    }
    pid_t pid = ::fork();
    if (pid < 0) {
        report.problems = "no fork";
        return report;
    }
    if (pid == 0) {
        ::close(channel[0]);
        std::string problems = body();
        const char* at = problems.data();
        std::size_t left = problems.size();
        // Writes may be partial, so the loop goes on until everything is sent or a write fails;
        // _exit then ends the child without running the parent's exit handlers.
        while (left > 0) {
            ssize_t n = ::write(channel[1], at, left);
            if (n <= 0)
                break;
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    char buffer[4096];
    for (;;) {
        // The parent reads until end of file, which comes once the child's write end is closed,
        // since the parent closed its own copy first; interrupted reads are retried.
        ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        report.problems.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    report.exited = WIFEXITED(status);
    // signal stays 0 when the child was not ended by a signal.
    report.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return report;
}

}  // namespace kestrun::testing
