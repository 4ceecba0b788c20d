// Feeds arbitrary input reports, as the clip's HID device would deliver them, to the stopwatch
// link's receive thread and its dispatcher, with each kind of request pending.
//
// Input: one control byte (bits 0-2 the pending request, bit 3 the overlapped receive rules,
// bit 4 the packet log, bit 5 resends), then reports, each a length byte and that many bytes.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/hid_transport.h"
#include "platform/message.h"
#include "platform/timer_host.h"
#include "stopwatch/packet_log.h"
#include "stopwatch/stopwatch_link.h"

namespace {

using namespace kestrun;

// The reports a connection hands out, and whether the receive thread has asked for more after
// the last one (it has then dispatched every report).
struct ReportQueue {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> reports;
    bool released = false;  // reports flow once the host has sent its request
    bool drained = false;
    bool interrupted = false;
};

class ScriptedConnection : public HidConnection {
public:
    explicit ScriptedConnection(ReportQueue& queue) : queue_(queue) {}
    std::size_t input_report_length() const override { return 65; }
    std::size_t output_report_length() const override { return 65; }
    HidStatus write_report(std::span<const uint8_t>) override {
        std::lock_guard lock(queue_.mutex);
        queue_.released = true;
        queue_.changed.notify_all();
        return HidStatus::kOk;
    }
    HidStatus read_report(std::vector<uint8_t>& report,
                          std::chrono::steady_clock::time_point deadline) override {
        std::unique_lock lock(queue_.mutex);
        for (;;) {
            if (queue_.interrupted)
                return HidStatus::kCancelled;
            if (queue_.released && !queue_.reports.empty()) {
                report = std::move(queue_.reports.front());
                queue_.reports.pop_front();
                return HidStatus::kOk;
            }
            if (queue_.released) {
                queue_.drained = true;
                queue_.changed.notify_all();
            }
            if (queue_.changed.wait_until(lock, deadline) == std::cv_status::timeout)
                return HidStatus::kTimeout;
        }
    }
    void interrupt() override {
        std::lock_guard lock(queue_.mutex);
        queue_.interrupted = true;
        queue_.changed.notify_all();
    }

private:
    ReportQueue& queue_;
};

class ScriptedTransport : public HidTransport {
public:
    explicit ScriptedTransport(ReportQueue& queue) : queue_(queue) {}
    std::unique_ptr<HidConnection> open(uint16_t, uint16_t) override {
        return std::make_unique<ScriptedConnection>(queue_);
    }

private:
    ReportQueue& queue_;
};

class DiscardingSink : public MessageSink {
public:
    void post(Message) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const uint8_t control = data[0];
    ReportQueue queue;
    for (std::size_t at = 1; at < size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        queue.reports.emplace_back(data + at + 1, data + at + 1 + length);
        at += 1 + length;
    }

    DiscardingSink owner;
    DiscardingSink packet_dialog;
    const bool logging = (control & 0x10) != 0;
    packet_log().set_dialog(logging ? &packet_dialog : nullptr);
    packet_log().set_logging(logging);
    packet_log().set_receive_logging(logging);

    ManualTimerHost timers;
    ScriptedTransport transport(queue);
    LinkTiming timing;
    timing.after_connect = timing.after_disconnect = timing.before_handshake = {};
    timing.handshake_answer = timing.after_handshake = {};
    timing.read_timeout = std::chrono::milliseconds(2);
    timing.rules = (control & 0x08) ? ReceiveRules::kOverlapped : ReceiveRules::kPolling;
    {
        StopwatchLink link(owner, timers, transport, timing);
        if (!link.Connect())
            return 0;
        const int retries = (control & 0x20) ? 2 : 0;
        const uint8_t address[2] = {0x40, 0x06};
        switch (control & 7) {
            case 0:
                link.SendRequest(RequestType::kHandshake, kCommandHandshake, {}, retries);
                break;
            case 1:
                link.SendRequest(RequestType::kSegmentAddress, kCommandClip, address, retries);
                break;
            case 2: {
                uint8_t out[kMaxReadCount];
                link.ReadMemory(0x0640, kMaxReadCount, out);
                break;
            }
            case 3:
                link.SendRequest(RequestType::kRawCommand, 0x05, address, retries);
                break;
            default:
                // Reports with no request pending.
                break;
        }
        {
            std::unique_lock lock(queue.mutex);
            queue.released = true;
            queue.changed.notify_all();
            queue.changed.wait(lock, [&] { return queue.drained || queue.interrupted; });
        }
        timers.advance(std::chrono::milliseconds(1100));
        link.Disconnect();
    }
    packet_log().set_logging(false);
    packet_log().set_dialog(nullptr);
    return 0;
}
