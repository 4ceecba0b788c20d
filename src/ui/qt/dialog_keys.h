#pragma once

class QKeyEvent;

namespace kestrun {

// Windows that must not end by Enter or Escape (a page, a running transfer, a dialog closed only
// by its close box) take those keys here: true when the event was one of them and is accepted.
bool swallow_enter_and_escape(QKeyEvent* event);

}  // namespace kestrun
