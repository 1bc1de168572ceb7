#pragma once
#include <memory>

class QTranslator;

// Qt's own texts (file dialogs, message box buttons) in the program's language: Qt's
// Simplified Chinese translations are installed while the language is Chinese and removed
// for English. Missing translation files leave Qt's English texts.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    void useChinese(bool chinese);

private:
    std::unique_ptr<QTranslator> translator_; // installed while set
};
