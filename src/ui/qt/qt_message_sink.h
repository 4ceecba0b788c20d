#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/message.h"

namespace kestrun {

// Queues messages from any thread onto the thread of `receiver` (the user-interface thread) and
// hands each to `handler` there. A message that arrives after the receiver is gone is dropped,
// and its payload freed with it.
//
// Threads: post() is called from any thread; the receiver lives and dies on its own thread. The
// receiver is known under a lock that its destruction takes too, so a post never reaches an
// object being destroyed (a QPointer may not be read from another thread).
class QtMessageSink : public MessageSink {
public:
    using Handler = std::function<void(Message)>;
    QtMessageSink(QObject* receiver, Handler handler);
    ~QtMessageSink() override;
    void post(Message message) override;

private:
    struct Target {
        std::mutex lock;
        QObject* receiver = nullptr;
    };
    std::shared_ptr<Target> target_;
    QMetaObject::Connection watch_;
    Handler handler_;
};

}  // namespace kestrun
