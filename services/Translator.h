#pragma once
#include <QString>

// Texts of the current language by key. The windows caption themselves through it.
class Translator {
public:
    virtual ~Translator() = default;
    // A text by key in the current language.
    virtual QString Translate(const QString& key) const = 0;
};
