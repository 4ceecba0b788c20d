#include "ui/qt/qt_message_sink.h"

#include <QMetaObject>
#include <memory>

namespace kestrun {

void QtMessageSink::post(Message message) {
    QObject* receiver = receiver_.data();
    if (!receiver)
        return;
    // std::function needs a copyable callable; the message rides in a shared holder.
    auto held = std::make_shared<Message>(std::move(message));
    Handler handler = handler_;
    QMetaObject::invokeMethod(
        receiver, [handler, held]() { handler(std::move(*held)); }, Qt::QueuedConnection);
}

}  // namespace kestrun
