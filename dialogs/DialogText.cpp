#include "dialogs/DialogText.h"

#include "app/TfmMain.h"

QString DialogText(const QString& key) {
    return fmMain ? fmMain->Translate(key) : key;
}
