/*
 * Installs Qt's own Chinese translations into the application on request and removes them again. A
 * non-null translator_ means a translator is installed, and the destructor removes it.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
constexpr const char* ChineseQtTexts = "qtbase_zh_CN"; // Qt's file in its translations folder
} // namespace

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() {
    useChinese(false);
}

void QtTranslations::useChinese(bool chinese) {
    // Returns early when the requested state already holds, so repeated calls never install a
    // second translator.
    if (chinese == (translator_ != nullptr)) return;
    if (!chinese) {
        QCoreApplication::removeTranslator(translator_.get());
        translator_.reset();
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    // If loading fails, the new translator is discarded and the state stays non-Chinese.
    if (!translator->load(ChineseQtTexts, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // The application keeps only a pointer, so translator_ must own the object for as long as it
    // is installed.
    QCoreApplication::installTranslator(translator.get());
    translator_ = std::move(translator);
}
