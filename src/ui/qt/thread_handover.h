#pragma once

// A hand-over of memory between threads through a queue that ThreadSanitizer cannot see: Qt's
// thread pool and event queue are not instrumented, so the lock inside them that orders the two
// threads is unknown to it. Everything the sending thread wrote before handover_release(token)
// happens before what the receiving thread does after handover_acquire(token). Outside a
// ThreadSanitizer build both do nothing.
#if defined(__SANITIZE_THREAD__)
#define KESTRUN_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTRUN_TSAN 1
#endif
#endif

#ifdef KESTRUN_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace kestrun {

inline void handover_release([[maybe_unused]] const void* token) {
#ifdef KESTRUN_TSAN
    __tsan_release(const_cast<void*>(token));
#endif
}

inline void handover_acquire([[maybe_unused]] const void* token) {
#ifdef KESTRUN_TSAN
    __tsan_acquire(const_cast<void*>(token));
#endif
}

}  // namespace kestrun
