/*
 * Test doubles stand in for the transfer window: RecordingView and RecordingOwner keep what the
 * controller last set, and TransferRig wires them, two message queues and a manual timer host into
 * one TransferController. A test calls the controller, then pump() hands the inbox messages posted
 * back by the download thread to handle() until the view hides. results() returns what reached the
 * result queue.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "clip_fixture.h"
#include "stopwatch/link_messages.h"
#include "stopwatch/transfer_controller.h"
#include "support/message_queue.h"

namespace kestrun::testing {

// Each setter keeps only the latest value, so tests check the end state rather than the sequence
// of calls; ticked is what log_box_ticked() reports, which lets a test ask for the log file.
struct RecordingView : TransferView {
    std::string caption, step, cancel, log;
    int low = 0, high = 0, position = 0;
    bool shown = false, full_height = false, ticked = false;

    void set_caption(const std::string& text) override { caption = text; }
    void set_step_text(const std::string& text) override { step = text; }
    void set_cancel_text(const std::string& text) override { cancel = text; }
    void set_log_text(const std::string& text) override { log = text; }
    void set_progress_range(int l, int h) override {
        low = l;
        high = h;
    }
    void set_progress_position(int p) override { position = p; }
    // full is kept in full_height, which the debug-level test reads as whether the log part shows.
    void show_window(bool full) override {
        shown = true;
        full_height = full;
    }
    void hide_window() override { shown = false; }
    bool log_box_ticked() const override { return ticked; }
};

// Starts enabled, as a window is before a transfer disables it; posted keeps messages in order,
// and the fixed handle 0x1234 is what the controller logs as 00001234.
struct RecordingOwner : TransferOwner {
    bool enabled = true;
    std::vector<Message> posted;
    void set_enabled(bool on) override { enabled = on; }
    void post(Message message) override { posted.push_back(std::move(message)); }
    unsigned long window_handle() const override { return 0x1234; }
};

// The transfer window's parts around one controller, with the window's message loop played by
// pump().
struct TransferRig {
    RecordingView view;
    RecordingOwner owner;
    MessageQueue result;
    MessageQueue inbox;
    ManualTimerHost timers;
    std::unique_ptr<TransferController> controller;

    // Any link_timing in the caller's options is replaced by timing, and the pause before download
    // is forced to zero so tests do not wait; an empty debug_print becomes a no-op so the
    // controller always has one to call.
    TransferRig(HidTransport& transport, TransferOptions options = {},
                LinkTiming timing = fast_timing()) {
        options.link_timing = timing;
        options.pause_before_download = std::chrono::milliseconds(0);
        if (!options.debug_print)
            options.debug_print = [](const std::string&) {};
        controller = std::make_unique<TransferController>(view, result, inbox, timers, transport,
                                                          std::move(options));
        controller->SetOwner(&owner);
    }

    // Hands the window's messages to the controller until it hides or none comes for a while.
    void pump(std::chrono::milliseconds quiet = std::chrono::seconds(5)) {
        // Ends when the controller hides the view or when quiet passes with no message, so a
        // stalled download returns rather than hanging: with the default 5 s, a thread that stops
        // posting ends pump() 5 s later.
        while (view.shown) {
            auto message = inbox.take(quiet);
            if (!message)
                return;
            controller->handle(*message);
        }
    }

    // Draining empties the queue, so a later call returns only what arrived since.
    std::vector<Message> results() { return result.drain(); }
};

}  // namespace kestrun::testing
