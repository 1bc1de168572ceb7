/*
 * One function-local static list of start-up events, read, appended to and cleared here.
 */
#include "app/StartupEvents.h"

namespace {
QStringList& events() {
    static QStringList list;
    return list;
}
} // namespace

const QStringList& startupEvents() {
    return events();
}

void noteStartupEvent(const QString& event) {
    events().push_back(event);
}

void clearStartupEvents() {
    events().clear();
}
