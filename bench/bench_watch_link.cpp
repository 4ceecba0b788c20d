// The watch link's receive side, and a command's round trip over a terminal: the version command
// sent by the link through a pseudo-terminal to the simulated watch and its reply taken back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/message.h"
#include "seriallink/watch_link.h"
#include "seriallink/watch_messages.h"
#include "seriallink/watch_packet.h"
#include "watch_simulator.h"

namespace kestrun {
namespace {

// A stream of status-sized and large frames with a little noise between them, cut into the
// receive thread's 4200-byte reads.
void BM_ScannerThroughput(benchmark::State& state) {
    const std::size_t payload_size = static_cast<std::size_t>(state.range(0));
    std::vector<uint8_t> stream;
    std::vector<uint8_t> payload(payload_size);
    for (std::size_t i = 0; i < payload_size; ++i)
        payload[i] = static_cast<uint8_t>(i * 7);
    payload[0] = 0x2D;
    std::size_t frames_in_stream = 0;
    while (stream.size() < (1u << 20)) {
        const std::vector<uint8_t> frame = build_frame(payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
        stream.push_back(0x00);
        ++frames_in_stream;
    }
    std::size_t frames = 0;
    PacketScanner scanner([&frames](const uint8_t*, std::size_t) { ++frames; });
    for (auto _ : state) {
        for (std::size_t offset = 0; offset < stream.size(); offset += kReadChunk) {
            scanner.feed(stream.data() + offset, std::min(kReadChunk, stream.size() - offset));
        }
    }
    // A scanner that rejected frames would look fast: every frame must have been found.
    if (frames != frames_in_stream * static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the scanner missed frames");
    state.counters["frames_per_pass"] = static_cast<double>(frames_in_stream);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_ScannerThroughput)->Arg(16)->Arg(1024)->Arg(5120);

// Wakes the benchmark when the version reply arrives.
class ReplyWaiter : public MessageSink {
public:
    void post(Message message) override {
        if (message.id != kMsgWatchVersionReply)
            return;
        std::lock_guard lock(mutex_);
        ++replies_;
        arrived_.notify_all();
    }
    bool wait_for(int count, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, timeout, [&] { return replies_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    int replies_ = 0;
};

// One command and its reply: the link's write, the terminal both ways, the simulated watch's
// answer, the receive thread's scan and the message to the owner.
void BM_VersionRoundTripOverTerminal(benchmark::State& state) {
    WatchSimulator watch;
    if (!watch.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    ReplyWaiter owner;
    WatchLinkOptions options;
    options.settle_time = std::chrono::milliseconds(0);
    WatchLink link(owner, options);
    if (!link.open(1, watch.terminal_path())) {
        state.SkipWithError("the terminal does not open");
        return;
    }
    int sent = 0;
    for (auto _ : state) {
        if (!link.get_version() || !owner.wait_for(++sent, std::chrono::seconds(5))) {
            state.SkipWithError("no reply");
            break;
        }
    }
    link.close();
    watch.stop();
}
BENCHMARK(BM_VersionRoundTripOverTerminal)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace kestrun

BENCHMARK_MAIN();
