/*
 * Passes a caption key to the Translator unchanged.
 */
#include "dialogs/DialogText.h"

#include "services/Translator.h"

QString DialogText(const Translator& texts, const QString& key) {
    return texts.Translate(key);
}
