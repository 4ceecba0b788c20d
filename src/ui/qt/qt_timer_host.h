#pragma once

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

#include "platform/timer_host.h"

namespace kestrun {

// Window timers on the Qt event loop of the thread that owns `owner`.
class QtTimerHost : public TimerHost {
public:
    explicit QtTimerHost(QObject* owner = nullptr) : owner_(owner) {}
    ~QtTimerHost() override;

    void start_timer(int timer_id, std::chrono::milliseconds interval, TimerTick on_tick) override;
    void stop_timer(int timer_id) override;
    bool is_running(int timer_id) const;

private:
    QObject* owner_;
    std::map<int, std::unique_ptr<QTimer>> timers_;
};

}  // namespace kestrun
