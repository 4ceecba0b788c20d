/*
 * Connects the memory-dump conversation to the transfer window. DumpTransfer forwards the window's
 * messages, Finish and release to its DumpConversation, and sends the conversation's log, captions
 * and window requests back to the host. start_memory_dump writes the dump file first and disables
 * the owner. It then reuses the conversation already plugged into the host when that is a
 * DumpTransfer, or creates one, before starting the dump.
 */
#include "seriallink/dump_transfer.h"

#include <memory>

#include "seriallink/dump_file.h"

namespace kestrun {

// conversation_ is given the member settings_, not the argument, so settings_ must be initialised
// first; the declaration order in the header ensures that.
DumpTransfer::DumpTransfer(TransferHost& host, SerialLinkSettings settings,
                           DumpConversationOptions options)
    : host_(host),
      settings_(settings),
      conversation_(*this, host.timers(), host.inbox(), host.result_window(), settings_,
                    std::move(options)) {}

void DumpTransfer::append_log(const std::string& line) {
    host_.AppendLog(line);
}

void DumpTransfer::replace_log(const std::string& text) {
    host_.ReplaceLog(text);
}

void DumpTransfer::set_window_texts(const std::string& caption, const std::string& cancel_text) {
    host_.view().set_caption(caption);
    host_.view().set_cancel_text(cancel_text);
}

void DumpTransfer::show_window() {
    host_.view().use_fixed_width_log_font();
    host_.set_progress_position(0);
    host_.ShowAndDisableOwner();
}

// The window's Finish ends the conversation through on_finish().
void DumpTransfer::finish() {
    host_.Finish();
}

// Example: an empty path returns -1 before any file is touched. A dump file that cannot be created
// returns -2 while the owner is still enabled and the host unchanged.
int start_memory_dump(TransferHost& host, TransferOwner* owner, const std::string& dump_path,
                      const SerialLinkSettings& settings, DumpConversationOptions options) {
    if (dump_path.empty())
        return -1;
    if (create_dump_file(dump_path) != 0)
        return -2;
    if (owner)
        owner->set_enabled(false);
    host.SetOwner(owner);
    // A later dump finds the DumpTransfer from the first and keeps it, so the options passed now
    // are not used; a conversation of any other type is replaced.
    auto* transfer = dynamic_cast<DumpTransfer*>(host.conversation());
    if (transfer == nullptr) {
        auto created = std::make_unique<DumpTransfer>(host, settings, std::move(options));
        transfer = created.get();
        host.set_conversation(std::move(created));
    }
    // Copied in on every start, so settings changed since the last dump reach StartDump.
    transfer->settings() = settings;
    transfer->conversation().StartDump();
    return 0;
}

}  // namespace kestrun
