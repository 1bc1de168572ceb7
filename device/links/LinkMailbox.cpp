#include "device/links/LinkMailbox.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
QEvent::Type mailboxEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
} // namespace

LinkMailbox::LinkMailbox(std::function<void()> drain) : drain_(std::move(drain)) {
    mailboxEventType();
}

void LinkMailbox::post() {
    QCoreApplication::postEvent(this, new QEvent(mailboxEventType()));
}

// The event is not looked at: it only says "something is waiting". The drain may delete
// this object, so it runs from a local copy and nothing is touched after it.
void LinkMailbox::customEvent(QEvent*) {
    const auto drain = drain_;
    drain();
}
