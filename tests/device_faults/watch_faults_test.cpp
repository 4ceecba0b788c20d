// The GPS watch misbehaving on the serial line: the longest frame it may send and one byte
// more, and a line that carries random bytes for a minute of simulated time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/timer_host.h"
#include "seriallink/dump_conversation.h"
#include "seriallink/dump_outcome.h"
#include "seriallink/watch_commands.h"
#include "seriallink/watch_link.h"
#include "seriallink/watch_messages.h"
#include "support/message_queue.h"
#include "watch_simulator.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;

WatchLinkOptions quick_link() {
    WatchLinkOptions options;
    options.settle_time = 0ms;
    return options;
}

WatchSimulatorOptions with_faults(std::vector<WatchFault> faults) {
    WatchSimulatorOptions options;
    options.faults = std::move(faults);
    return options;
}

// Waits until `done` holds, checking every millisecond, at most `limit`.
template <typename Condition>
bool eventually(Condition done, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// How many descriptors of this process have the terminal open.
int descriptors_on(const std::string& terminal) {
    int count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code link_error;
        if (std::filesystem::read_symlink(entry.path(), link_error) == terminal)
            ++count;
    }
    return count;
}

TEST(WatchFrames, TheLongestFrameIsTakenAndOneByteMoreIsRefused) {
    struct Case {
        const char* name;
        WatchFault fault;
        bool status_taken;
    };
    const Case cases[] = {
        {"5,120 bytes", WatchFault::long_status, true},
        {"5,121 bytes", WatchFault::oversized_status, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchSimulator watch(with_faults({c.fault}));
        ASSERT_TRUE(watch.start());
        testing::MessageQueue owner;
        WatchLink link(owner, quick_link());
        ASSERT_TRUE(link.open(1, watch.terminal_path()));
        // The version replies follow the status reply on the line, so the first of them to
        // arrive shows that the status reply has been dealt with. Two are asked for, as the
        // conversation would ask again: the frame right after a refused one may be lost, but
        // later frames are still found.
        ASSERT_TRUE(link.query_status());
        ASSERT_TRUE(watch.wait_for_requests(kCmdQueryStatus, 1, 5s));
        ASSERT_TRUE(link.get_version());
        ASSERT_TRUE(watch.wait_for_requests(kCmdGetVersion, 1, 5s));
        ASSERT_TRUE(link.get_version());
        const auto version = owner.wait_for(kMsgWatchVersionReply);
        ASSERT_TRUE(version);
        EXPECT_EQ(*version->text(), "1.00");
        const auto& before = owner.skipped();
        if (c.status_taken) {
            ASSERT_EQ(before.size(), 1u);
            EXPECT_EQ(before[0].id, kMsgWatchStatusReply);
            EXPECT_EQ(before[0].lparam, 5119);
            ASSERT_EQ(before[0].bytes()->size(), 5119u);
            EXPECT_EQ(
                (std::vector<uint8_t>(before[0].bytes()->begin(), before[0].bytes()->begin() + 5)),
                (std::vector<uint8_t>{0x00, 0x01, 0x00, 0x00, 0x5A}));
        } else {
            EXPECT_TRUE(before.empty());
        }
    }
}

// The window of the memory-dump conversation, reduced to what these tests look at.
class DumpWindow : public DumpHost {
public:
    explicit DumpWindow(const std::string& terminal) {
        DumpConversationOptions options;
        options.ports.terminal_paths = terminal;
        options.ports.use_environment = false;
        options.link.settle_time = 0ms;
        options.port_pause = 0ms;
        conversation = std::make_unique<DumpConversation>(*this, timers, inbox, main_window,
                                                          settings, options);
    }
    ~DumpWindow() override { conversation.reset(); }

    void append_log(const std::string& line) override { lines.push_back(line); }
    void replace_log(const std::string&) override { lines.clear(); }
    void set_window_texts(const std::string&, const std::string&) override {}
    void show_window() override {}
    void finish() override {
        ++finished;
        conversation->end();
    }

    // Hands over what the link has posted so far.
    void pump() {
        for (const Message& message : inbox.drain())
            conversation->handle(message);
    }
    // A simulated minute in steps of 100 ms; `each_step` runs before each step.
    template <typename Step>
    void run_a_minute(Step each_step) {
        for (int step = 0; step < 600; ++step) {
            each_step(step);
            pump();
            timers.advance(100ms);
        }
        pump();
    }
    std::vector<DumpOutcome> outcomes() {
        std::vector<DumpOutcome> found;
        for (const Message& m : main_window.drain()) {
            if (auto outcome = read_dump_outcome(m))
                found.push_back(*outcome);
        }
        return found;
    }

    SerialLinkSettings settings;
    ManualTimerHost timers;
    testing::MessageQueue inbox;
    testing::MessageQueue main_window;
    std::unique_ptr<DumpConversation> conversation;
    std::vector<std::string> lines;
    int finished = 0;
};

TEST(SerialNoise, AMinuteOfRandomBytesEndsWithTheCommunicationError) {
    WatchSimulator watch(with_faults({WatchFault::silent, WatchFault::noise}));
    ASSERT_TRUE(watch.start());
    const int held_by_watch = descriptors_on(watch.terminal_path());
    DumpWindow window(watch.terminal_path());
    window.conversation->StartDump();
    ASSERT_NE(window.conversation->link(), nullptr);
    EXPECT_EQ(descriptors_on(watch.terminal_path()), held_by_watch + 1);

    window.run_a_minute([&](int step) {
        // While the port is open, the noise reaches the link before the clock moves on.
        if (window.conversation->link() != nullptr) {
            const std::size_t seen = watch.noise_bytes();
            ASSERT_TRUE(eventually([&] { return watch.noise_bytes() >= seen + 256; }))
                << "no noise at step " << step;
        }
    });

    EXPECT_EQ(window.finished, 1);
    EXPECT_EQ(std::count(window.lines.begin(), window.lines.end(), "GetVer Fail"), 3);
    const auto outcomes = window.outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].result, kDumpResultNoAnswer);
    EXPECT_EQ(dump_outcome_text(outcomes[0].result), "Error in communicating with the watch");
    EXPECT_EQ(window.conversation->link(), nullptr);
    EXPECT_FALSE(window.conversation->busy());
    EXPECT_EQ(descriptors_on(watch.terminal_path()), held_by_watch);
}

TEST(SerialNoise, AMinuteOfRandomBytesDuringTheDumpThenCancel) {
    WatchSimulator watch;
    ASSERT_TRUE(watch.start());
    const int held_by_watch = descriptors_on(watch.terminal_path());
    DumpWindow window(watch.terminal_path());
    window.conversation->StartDump();
    ASSERT_TRUE(eventually([&] {
        window.pump();
        return window.conversation->dump_started();
    }));
    window.main_window.drain();

    std::mt19937 random(16);
    std::vector<uint8_t> noise(512);
    window.run_a_minute([&](int) {
        for (uint8_t& b : noise)
            b = static_cast<uint8_t>(random());
        ASSERT_TRUE(watch.send_raw(noise));
    });

    // Nothing in the noise is taken for a reply: the dump still waits for Cancel.
    EXPECT_TRUE(window.conversation->dump_started());
    EXPECT_EQ(window.finished, 0);
    EXPECT_TRUE(window.outcomes().empty());
    window.finish();
    EXPECT_EQ(window.conversation->link(), nullptr);
    EXPECT_EQ(descriptors_on(watch.terminal_path()), held_by_watch);
}

}  // namespace
}  // namespace kestrun
