#include "platform/OneShotTimer.h"
#include "platform/Environment.h"

#include <QTimer>

QTimer* MakeOneShotTimer(QObject* owner, const char* name, int ms) {
    auto* t = new QTimer(owner);
    t->setObjectName(name);
    t->setSingleShot(true);
    t->setInterval(Environment::get().scaleMs(ms));
    return t;
}

void EnableTimer(QTimer* timer) {
    if (timer && !timer->isActive()) timer->start();
}
