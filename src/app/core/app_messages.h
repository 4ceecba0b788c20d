#pragma once

// Program messages that reach the main window and are not named by the stopwatch or serial link
// (those are in stopwatch/link_messages.h and seriallink/watch_messages.h).
namespace kestrun {

// payload: a text for status pane 2 (the burn-in test, a download in test mode); empty clears it.
inline constexpr int kMsgStatusText = 4043;

}  // namespace kestrun
