/*
 * Simulates a watch on a pseudo-terminal: a serving thread reads the line and feeds the bytes to a
 * scanner, whose callback counts each command and writes the reply the configured faults call for.
 * Every write to the line (reply, raw bytes, noise burst) holds write_mutex_, so frames and bursts
 * never interleave; that lock also guards the shared random state used by the garbage and noise
 * faults. Request counters live under mutex_ with a condition variable that tests wait on. start()
 * opens the terminal and launches the threads; stop() joins them and closes the terminal, and the
 * destructor calls it.
 */
#include "watch_simulator.h"

#include <algorithm>
#include <array>

#include "seriallink/watch_commands.h"

namespace kestrun {
namespace {

// Replies and raw writes may block this long on a full line before giving up.
constexpr std::chrono::milliseconds kReplyWriteLimit{2000};
constexpr std::size_t kMaxGarbage = 16;
// The "noise" fault writes a burst this long every interval; a burst that cannot be written in
// its short limit (nobody reads the line) is dropped.
constexpr std::size_t kNoiseBurst = 64;
constexpr std::chrono::milliseconds kNoiseInterval{1};
constexpr std::chrono::milliseconds kNoiseWriteLimit{20};
// The padded status replies: the longest payload a frame may carry, and one byte more.
constexpr std::size_t kLongStatusPayload = 5120;

}  // namespace

std::optional<WatchFault> parse_watch_fault(const std::string& name) {
    if (name == "silent")
        return WatchFault::silent;
    if (name == "no-status")
        return WatchFault::no_status;
    if (name == "short-status")
        return WatchFault::short_status;
    if (name == "garbage")
        return WatchFault::garbage;
    if (name == "checksum")
        return WatchFault::checksum;
    if (name == "long-status")
        return WatchFault::long_status;
    if (name == "oversized-status")
        return WatchFault::oversized_status;
    if (name == "noise")
        return WatchFault::noise;
    return std::nullopt;
}

WatchSimulator::WatchSimulator(WatchSimulatorOptions options)
    : options_(std::move(options)),
      scanner_([this](const uint8_t* payload, std::size_t n) { on_command(payload, n); }),
      random_state_(options_.garbage_seed ? options_.garbage_seed : 1) {}

WatchSimulator::~WatchSimulator() {
    stop();
}

bool WatchSimulator::start() {
    // A second start while the serving thread runs is a no-op that reports success.
    if (thread_.joinable())
        return true;
    if (!terminal_.open())
        return false;
    // Drops any partial frame left from an earlier run so it is not joined to new input.
    scanner_.reset();
    thread_ = std::thread([this] { serve(); });
    if (has_fault(WatchFault::noise)) {
        stop_noise_ = false;
        noise_thread_ = std::thread([this] { make_noise(); });
    }
    return true;
}

void WatchSimulator::stop() {
    // Noise stops first, with the flag set under noise_mutex_ so the waiting predicate sees it.
    // The serving loop ends only when a read fails, so reads are cancelled before the join. close
    // runs even if start never succeeded.
    if (noise_thread_.joinable()) {
        {
            std::lock_guard lock(noise_mutex_);
            stop_noise_ = true;
        }
        noise_stop_.notify_all();
        noise_thread_.join();
    }
    if (thread_.joinable()) {
        terminal_.cancel_reads();
        thread_.join();
    }
    terminal_.close();
}

bool WatchSimulator::has_fault(WatchFault fault) const {
    return std::find(options_.faults.begin(), options_.faults.end(), fault) !=
           options_.faults.end();
}

int WatchSimulator::requests(uint8_t command_id) const {
    std::lock_guard lock(mutex_);
    if (command_id == kCmdGetVersion)
        return version_requests_;
    if (command_id == kCmdQueryStatus)
        return status_requests_;
    return other_requests_;
}

bool WatchSimulator::wait_for_requests(uint8_t command_id, int count,
                                       std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Returns at once if the count is already reached. Otherwise the predicate is re-checked on
    // each notify, and its value at the deadline is the result.
    return arrived_.wait_until(lock, deadline, [&] {
        const int seen = command_id == kCmdGetVersion    ? version_requests_
                         : command_id == kCmdQueryStatus ? status_requests_
                                                         : other_requests_;
        return seen >= count;
    });
}

bool WatchSimulator::send_raw(const std::vector<uint8_t>& bytes) {
    // Taking the write lock keeps these bytes from landing inside a reply frame or a noise burst.
    std::lock_guard lock(write_mutex_);
    return terminal_.write(bytes.data(), bytes.size(), kReplyWriteLimit);
}

std::size_t WatchSimulator::noise_bytes() const {
    std::lock_guard lock(noise_mutex_);
    return noise_bytes_;
}

uint8_t WatchSimulator::next_random() {
    // A linear congruential step that wraps modulo 2^32 and returns bits 16 to 23. From state 1
    // the new state is 1103527590, whose bits from 16 up are 16838, and its low byte is 198.
    random_state_ = random_state_ * 1103515245u + 12345u;
    return static_cast<uint8_t>(random_state_ >> 16);
}

void WatchSimulator::make_noise() {
    std::vector<uint8_t> burst(kNoiseBurst);
    std::unique_lock lock(noise_mutex_);
    // wait_for returns false on each timeout, which writes one burst, and true once stop_noise_ is
    // set, which ends the loop.
    while (!noise_stop_.wait_for(lock, kNoiseInterval, [this] { return stop_noise_; })) {
        // noise_mutex_ is released during the write of up to 20 ms, so stop() and noise_bytes()
        // are not held up. Because of this release, the noise and write mutexes are never held
        // together.
        lock.unlock();
        bool written;
        {
            // Whole bursts between whole frames: the write lock keeps them apart.
            std::lock_guard write_lock(write_mutex_);
            for (uint8_t& b : burst)
                b = next_random();
            written = terminal_.write(burst.data(), burst.size(), kNoiseWriteLimit);
        }
        lock.lock();
        // Only bursts that were fully written are counted.
        if (written)
            noise_bytes_ += burst.size();
    }
}

std::vector<uint8_t> WatchSimulator::version_reply() const {
    std::vector<uint8_t> payload;
    payload.reserve(kMaxVersionText + 8);
    payload.push_back(kReplyVersion);
    // The numbers form is the id followed by major and then minor, each low byte first, making
    // five bytes. For example, 1.2 gives id, 1, 0, 2, 0.
    if (options_.version_numbers) {
        const auto [major, minor] = *options_.version_numbers;
        for (uint16_t number : {major, minor}) {
            payload.push_back(static_cast<uint8_t>(number & 0xFF));
            payload.push_back(static_cast<uint8_t>(number >> 8));
        }
        return payload;
    }
    for (char c : options_.version_text)
        payload.push_back(static_cast<uint8_t>(c));
    payload.push_back(0);
    // Five bytes in all would read as the numbers form; a second zero keeps it a text.
    if (payload.size() == 5)
        payload.push_back(0);
    return payload;
}

std::vector<uint8_t> WatchSimulator::frame_for(const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> bytes;
    if (has_fault(WatchFault::garbage)) {
        // Random bytes, but never a start byte the receiver could take for a header, so the
        // frame after them is still found.
        random_state_ = random_state_ * 1103515245u + 12345u;
        // From seed 1 the first step gives 16838, and 16838 % 16 is 6, so 7 garbage bytes come
        // before the frame. The count always runs from 1 to 16.
        const std::size_t count = 1 + (random_state_ >> 16) % kMaxGarbage;
        for (std::size_t i = 0; i < count; ++i) {
            random_state_ = random_state_ * 1103515245u + 12345u;
            uint8_t b = static_cast<uint8_t>(random_state_ >> 16);
            if (b == kFrameStart1 || b == kFrameEnd2)
                b ^= 0x01;
            bytes.push_back(b);
        }
    }
    std::vector<uint8_t> frame = build_frame(payload);
    if (has_fault(WatchFault::checksum))
        frame[frame.size() - 3] ^= 0x01;
    bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

void WatchSimulator::serve() {
    // The scanner may receive a frame split over several reads, so the chunk size does not limit
    // how long a frame can be.
    std::array<uint8_t, 4200> chunk;
    for (;;) {
        std::size_t got = 0;
        const SerialStatus status = terminal_.read(chunk.data(), chunk.size(), got);
        if (status != SerialStatus::ok)
            return;
        scanner_.feed(chunk.data(), got);
    }
}

void WatchSimulator::on_command(const uint8_t* payload, std::size_t n) {
    // An empty payload has no id and is neither counted nor answered.
    if (n == 0)
        return;
    const uint8_t id = payload[0];
    {
        std::lock_guard lock(mutex_);
        if (id == kCmdGetVersion) {
            ++version_requests_;
        } else if (id == kCmdQueryStatus) {
            ++status_requests_;
        } else {
            ++other_requests_;
        }
    }
    // Counting happens before any fault is checked, so a silent watch still records what it was
    // sent. Commands other than version and status are counted but never answered.
    arrived_.notify_all();

    if (has_fault(WatchFault::silent))
        return;
    if (id == kCmdGetVersion) {
        reply(version_reply());
    } else if (id == kCmdQueryStatus) {
        if (has_fault(WatchFault::no_status))
            return;
        // Fault precedence is silent, then no-status, then short-status, then long or oversized;
        // long-status wins when both padded faults are set.
        if (has_fault(WatchFault::short_status)) {
            reply({kReplyStatus, 0x00});
        } else if (has_fault(WatchFault::long_status) || has_fault(WatchFault::oversized_status)) {
            std::vector<uint8_t> padded = {kReplyStatus, 0x00, 0x01, 0x00, 0x00};
            // The padded reply begins like the normal one and is filled with 0x5A up to 5,120
            // bytes, or 5,121 bytes for oversized-status.
            padded.resize(kLongStatusPayload + (has_fault(WatchFault::long_status) ? 0 : 1), 0x5A);
            reply(padded);
        } else {
            reply({kReplyStatus, 0x00, 0x01, 0x00, 0x00});
        }
    }
}

void WatchSimulator::reply(const std::vector<uint8_t>& payload) {
    // frame_for runs under the write lock because it advances the random state that the noise
    // thread also uses. A failed write is dropped and never retried.
    std::lock_guard lock(write_mutex_);
    const std::vector<uint8_t> bytes = frame_for(payload);
    (void)terminal_.write(bytes.data(), bytes.size(), kReplyWriteLimit);
}

}  // namespace kestrun
