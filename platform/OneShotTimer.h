#pragma once
class QObject;
class QTimer;

// The forms' timers: named (objectName), firing once per start, precise to the millisecond,
// their interval passed through the environment's timer scale so tests can shorten long waits.
QTimer* MakeOneShotTimer(QObject* owner, const char* name, int ms);

// Starts a stopped timer; a running one goes on undisturbed.
void EnableTimer(QTimer* timer);
