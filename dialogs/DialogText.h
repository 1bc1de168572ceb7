#pragma once
#include <QString>

// A caption of the current language through the main window; the key itself while the main
// window does not exist yet (start-up, tests of a dialog alone).
QString DialogText(const QString& key);
