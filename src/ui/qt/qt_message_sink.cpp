#include "ui/qt/qt_message_sink.h"

#include <QMetaObject>

namespace kestrun {

QtMessageSink::QtMessageSink(QObject* receiver, Handler handler)
    : target_(std::make_shared<Target>()), handler_(std::move(handler)) {
    target_->receiver = receiver;
    if (receiver) {
        // The receiver's destruction forgets it; events already queued to it go with it.
        watch_ = QObject::connect(receiver, &QObject::destroyed, [target = target_] {
            std::lock_guard<std::mutex> guard(target->lock);
            target->receiver = nullptr;
        });
    }
}

QtMessageSink::~QtMessageSink() {
    QObject::disconnect(watch_);
}

void QtMessageSink::post(Message message) {
    // std::function needs a copyable callable; the message rides in a shared holder.
    auto held = std::make_shared<Message>(std::move(message));
    Handler handler = handler_;
    std::lock_guard<std::mutex> guard(target_->lock);
    if (!target_->receiver)
        return;
    QMetaObject::invokeMethod(
        target_->receiver, [handler, held]() { handler(std::move(*held)); }, Qt::QueuedConnection);
}

}  // namespace kestrun
