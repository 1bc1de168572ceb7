#include "dialogs/DialogText.h"

#include "device/WindowServices.h"

QString DialogText(const QString& key) {
    return windowServices ? windowServices->Translate(key) : key;
}
