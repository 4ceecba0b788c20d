// kestrun-clipsim: the stopwatch clip and its memory, simulated on a Unix socket.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clip_server.h"
#include "platform/atomic_file.h"
#include "platform/sim_clip_transport.h"

using namespace kestrun;
using namespace kestrun::clipsim;

namespace {

// Parses the command line, builds the clip's 8,192-byte memory image from a raw file or from a
// parsed scenario, optionally writes that image out, then serves it with a ClipServer until SIGINT
// or SIGTERM arrives. Exactly one of --image and --scenario must be given. The signals are blocked
// before the server starts, so its thread inherits the mask and only main's sigwait takes them.
// Errors print a prefixed line on stderr and end with status 2, while --help ends with 0.
const char kUsage[] =
    "usage: kestrun-clipsim [--socket PATH] (--image FILE | --scenario FILE) [--delay-ms N]\n"
    "                       [--fault KIND@N]... [--answer-twice] [--write-image FILE]\n"
    "\n"
    "Simulates the stopwatch clip (USB HID 1130:0202) and the stopwatch memory on a Unix\n"
    "SOCK_SEQPACKET socket, one report per message. Prints \"ready\" once it listens and ends on\n"
    "SIGINT or SIGTERM, removing its socket.\n"
    "\n"
    "  --socket PATH       default $KESTRUN_CLIP_SOCKET, else $XDG_RUNTIME_DIR/kestrun/clip.sock,\n"
    "                      else /tmp/kestrun-UID/clip.sock\n"
    "  --image FILE        serve this 8,192-byte memory image as it is\n"
    "  --scenario FILE     build the image from a scenario (below)\n"
    "  --delay-ms N        wait N milliseconds before each answer\n"
    "  --fault KIND@N      act on the N-th report received (from 1): silent (no answer), late\n"
    "                      (answer after 6 s), checksum (wrong checksum), repeat (the previous\n"
    "                      answer's sequence number), short (one data byte fewer than asked),\n"
    "                      long (payload length 45), unplug (close and remove the socket)\n"
    "  --answer-twice      send every answer twice, the second a copy of the first\n"
    "  --write-image FILE  write the image served\n"
    "\n"
    "Scenario lines (blank lines and text after '#' are ignored):\n"
    "  id AA BB CC DD            identification bytes at 0x000C (hexadecimal)\n"
    "  session YYYY-MM-DD hh:mm:ss [slot N] [number N] [blocks A,B,...]\n"
    "                            a new session: its start, its directory slot (0-98, default the\n"
    "                            next free one), its session number (default slot + 1), and the\n"
    "                            laps of each lap block of its chain, the last size repeating\n"
    "                            (default: one block with every lap)\n"
    "  lap h:mm:ss.hh            a lap: its cumulative time\n"
    "  laps N h:mm:ss.hh         N laps, each that much later than the one before\n"
    "  lap-bytes AA BB CC DD     a lap as its stored bytes (hundredths, seconds, minutes, hours)\n";

bool read_file(const std::string& path, std::string& out) {
    // Succeeds only when read_whole_file returns 0; 1 << 20 (1 MiB) is passed as its size limit.
    return read_whole_file(path, out, 1 << 20) == 0;
}

int fail(const std::string& text) {
    std::fprintf(stderr, "kestrun-clipsim: %s\n", text.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string socket_path, image_path, scenario_path, write_path;
    std::vector<Fault> faults;
    long delay_ms = 0;
    bool answer_twice = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the option's argument and advances i, so the loop does not read it again as an
        // option; false when the option is the last word, as in a trailing `--socket`.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--socket") {
            if (!value(socket_path))
                return fail("--socket needs a path");
        } else if (arg == "--image") {
            if (!value(image_path))
                return fail("--image needs a file");
        } else if (arg == "--scenario") {
            if (!value(scenario_path))
                return fail("--scenario needs a file");
        } else if (arg == "--write-image") {
            if (!value(write_path))
                return fail("--write-image needs a file");
        } else if (arg == "--answer-twice") {
            answer_twice = true;
        } else if (arg == "--delay-ms") {
            char* end = nullptr;
            // The conversion runs only if a value was taken. Negative numbers and trailing text
            // are refused: "250" gives 250, while "25ms" leaves end on 'm' and fails.
            if (!value(text) || (delay_ms = std::strtol(text.c_str(), &end, 10)) < 0 ||
                *end != '\0')
                return fail("--delay-ms needs a number of milliseconds");
        } else if (arg == "--fault") {
            if (!value(text))
                return fail("--fault needs KIND@N");
            // Each --fault adds one entry, so several faults, on the same report or on different
            // ones, can be given.
            const auto fault = parse_fault(text);
            if (!fault)
                return fail("unknown fault " + text);
            faults.push_back(*fault);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Both empty or both set is a usage error: the image comes from exactly one source.
    if (image_path.empty() == scenario_path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    MemoryImage image;
    std::string content;
    if (!image_path.empty()) {
        if (!read_file(image_path, content))
            return fail("cannot read " + image_path);
        // Checking the size first means the copy below fills the image array exactly, with no
        // overrun and no stale tail.
        if (content.size() != kImageSize)
            return fail(image_path + " is not an 8,192-byte image");
        std::copy(content.begin(), content.end(), image.begin());
    } else {
        if (!read_file(scenario_path, content))
            return fail("cannot read " + scenario_path);
        std::string error;
        const Scenario scenario = parse_scenario(content, error);
        // Failure is reported through `error`, not through the return value, for both parsing and
        // building.
        if (!error.empty())
            return fail(scenario_path + ": " + error);
        image = build_image(scenario, error);
        if (!error.empty())
            return fail(scenario_path + ": " + error);
    }
    // The image is written before the server starts, so it exists even when the socket cannot be
    // made.
    if (!write_path.empty() &&
        write_file_atomically(write_path, std::span<const uint8_t>(image.data(), image.size())) !=
            0)
        return fail("cannot write " + write_path);

    // The signals are taken by sigwait, so the server's thread never sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before the server's thread is created, which inherits this mask; otherwise that
    // thread could take SIGINT and end the process without removing the socket.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    ServerOptions options;
    options.socket_path = socket_path.empty() ? default_clip_socket_path() : socket_path;
    options.delay = std::chrono::milliseconds(delay_ms);
    options.answer_twice = answer_twice;
    ClipServer server(image, faults, options);
    std::string error;
    if (!server.start(error))
        return fail(error);
    // Flushed at once because stdout to a pipe is buffered, and a caller waiting for "ready" would
    // otherwise block.
    std::printf("ready\n");
    std::fflush(stdout);

    int received = 0;
    // sigwait returns 0 once a blocked signal is taken; a nonzero result repeats the wait instead
    // of shutting down.
    while (sigwait(&signals, &received) != 0) {
    }
    // stop ends the thread and removes the socket file before main returns.
    server.stop();
    return 0;
}
