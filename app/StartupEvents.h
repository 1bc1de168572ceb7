#pragma once
#include <QString>
#include <QStringList>

// What happened during the last start-up, in order: "FormCreate" and "FormShow" of the main
// window, the objectName of each form as it was created, and "PrepareEditors" once the idle
// work after the main window's first paint is done. The start-up routine clears it
// before it creates the forms; the main window and the start-up routine note into it.
const QStringList& startupEvents();
void noteStartupEvent(const QString& event);
void clearStartupEvents();
