#include "platform/OneShotTimer.h"
#include "platform/Environment.h"

#include <QTimer>

QTimer* MakeOneShotTimer(QObject* owner, const char* name, int ms) {
    auto* t = new QTimer(owner);
    t->setObjectName(name);
    t->setSingleShot(true);
    // Coarse timers may fire 5 % early or late; the poll, scan and transfer intervals are
    // protocol timing, so every form timer keeps its interval to the millisecond.
    t->setTimerType(Qt::PreciseTimer);
    t->setInterval(Environment::get().scaleMs(ms));
    return t;
}

void EnableTimer(QTimer* timer) {
    if (timer && !timer->isActive()) timer->start();
}
