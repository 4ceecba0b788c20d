#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "platform/message.h"

namespace kestrun {

// Queues messages from any thread onto the thread of `receiver` (the user-interface thread) and
// hands each to `handler` there. A message that arrives after the receiver is gone is dropped,
// and its payload freed with it.
class QtMessageSink : public MessageSink {
public:
    using Handler = std::function<void(Message)>;
    QtMessageSink(QObject* receiver, Handler handler)
        : receiver_(receiver), handler_(std::move(handler)) {}

    void post(Message message) override;

private:
    QPointer<QObject> receiver_;
    Handler handler_;
};

}  // namespace kestrun
