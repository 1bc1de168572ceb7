#pragma once
#include <QString>

class Translator;

// A caption of the current language; the key itself from a window built without the main
// window (its services do nothing).
QString DialogText(const Translator& texts, const QString& key);
