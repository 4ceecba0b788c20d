/*
 * Keeps one QTimer per timer id, each parented to owner_, and calls the tick callback with that id
 * on every timeout.
 */
#include "ui/qt/qt_timer_host.h"

namespace kestrun {

QtTimerHost::~QtTimerHost() = default;

void QtTimerHost::start_timer(int timer_id, std::chrono::milliseconds interval, TimerTick on_tick) {
    // The first start of an id creates its QTimer. Later starts of the same id reuse that timer.
    auto& timer = timers_[timer_id];
    if (!timer)
        timer = std::make_unique<QTimer>(owner_);
    // The previous tick handler is removed here, so restarting an id replaces its callback instead
    // of adding a second one.
    timer->disconnect();
    // An interval of zero or less is clamped to 1 ms.
    timer->setInterval(interval.count() > 0 ? static_cast<int>(interval.count()) : 1);
    QObject::connect(timer.get(), &QTimer::timeout,
                     [timer_id, on_tick = std::move(on_tick)]() { on_tick(timer_id); });
    timer->start();
}

void QtTimerHost::stop_timer(int timer_id) {
    auto it = timers_.find(timer_id);
    if (it == timers_.end())
        return;
    it->second->stop();
    // A handler may stop its own timer: let the event loop delete it.
    it->second.release()->deleteLater();
    timers_.erase(it);
}

bool QtTimerHost::is_running(int timer_id) const {
    auto it = timers_.find(timer_id);
    return it != timers_.end() && it->second->isActive();
}

}  // namespace kestrun
