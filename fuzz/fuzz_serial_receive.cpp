// Feeds an arbitrary byte stream from the watch's serial line to the receive scanner, in the
// pieces the input chooses, and every frame it accepts to the link's dispatcher.
//
// Input: one byte of piece size (0: the whole rest at once), then the stream.
#include <cstddef>
#include <cstdint>

#include "platform/message.h"
#include "seriallink/watch_link.h"
#include "seriallink/watch_packet.h"

namespace {

class DiscardingSink : public kestrun::MessageSink {
public:
    void post(kestrun::Message) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace kestrun;
    if (size == 0)
        return 0;
    DiscardingSink owner;
    WatchLinkOptions options;
    options.settle_time = {};
    options.diagnostic = [](std::string_view) {};
    // The link is never opened: only its dispatcher is used, as the receive thread uses it.
    WatchLink link(owner, options);
    PacketScanner scanner(
        [&](const uint8_t* payload, std::size_t n) {
            if (n > kMaxPayload)
                __builtin_trap();
            link.on_packet(payload, n);
        },
        [](std::string_view) {});
    const std::size_t piece = data[0] == 0 ? size : data[0];
    for (std::size_t at = 1; at < size; at += piece)
        scanner.feed(data + at, std::min(piece, size - at));
    if (scanner.buffered() > kScannerBufferSize)
        __builtin_trap();
    scanner.reset();
    return 0;
}
