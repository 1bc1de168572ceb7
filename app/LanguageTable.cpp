/*
 * Loads language tables from the program's resources and looks up texts by key. The constructor
 * indexes every line by its case-folded text to its first position, and translate returns the line
 * after that position. builtIn builds both tables once through function-local statics, reading
 * them via builtInText, which registers the resource first. entries walks the lines in pairs
 * without using the index.
 */
#include "app/LanguageTable.h"

#include <QFile>

#include <utility>

// The tables live in a static library, so their resource is registered by hand before the
// first read. The macro declares a global function, so this must stay outside any namespace.
static void registerLanguageResource() {
    // A function-local static is initialised only once, and thread-safely, so the resource is
    // registered on the first call only.
    static const bool registered = [] {
        Q_INIT_RESOURCE(lang);
        return true;
    }();
    (void)registered;
}

namespace {

QString resourcePath(const QString& language) {
    return language == QLatin1String(LanguageName::ChineseGB)
               ? QStringLiteral(":/lang/ChineseGB.txt")
               : QStringLiteral(":/lang/English.txt");
}

} // namespace

LanguageTable::LanguageTable(QStringList lines) : lines_(std::move(lines)) {
    firstIndex_.reserve(lines_.size());
    for (qsizetype i = 0; i < lines_.size(); ++i) {
        const QString folded = lines_[i].toCaseFolded();
        // Text lines are indexed too, so a key that also appears earlier as someone's text matches
        // there, and translate returns the line after that earlier occurrence.
        if (!firstIndex_.contains(folded)) firstIndex_.insert(folded, i);
    }
}

LanguageTable LanguageTable::fromText(const QString& text) {
    QStringView body(text);
    // Drops a leading byte order mark so it does not become part of the first key.
    if (body.startsWith(QChar(0xFEFF))) body = body.mid(1);
    if (body.isEmpty()) return LanguageTable();
    QStringList lines;
    for (QStringView line : body.split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        lines.append(line.toString());
    }
    // "a\nb\n" splits into "a", "b" and "", and the trailing empty piece is removed.
    if (body.endsWith(u'\n')) lines.removeLast();
    return LanguageTable(std::move(lines));
}

QByteArray LanguageTable::builtInText(const QString& language) {
    registerLanguageResource();
    QFile file(resourcePath(language));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

const LanguageTable& LanguageTable::builtIn(const QString& language) {
    // Both tables are built on the first call, whichever language is asked for.
    static const LanguageTable english =
        fromText(QString::fromUtf8(builtInText(QLatin1String(LanguageName::English))));
    static const LanguageTable chinese =
        fromText(QString::fromUtf8(builtInText(QLatin1String(LanguageName::ChineseGB))));
    return language == QLatin1String(LanguageName::ChineseGB) ? chinese : english;
}

QString LanguageTable::translate(const QString& key) const {
    if (lines_.isEmpty()) return {};
    const auto found = firstIndex_.constFind(key.toCaseFolded());
    // With lines ["//Main", "SID_A", "Apply"], the key "sid_a" is found at index 1 and returns
    // "Apply". "SID_X" is not found, so next is 0 and it returns "//Main".
    const qsizetype next = found == firstIndex_.cend() ? 0 : *found + 1;
    // A key on the last line has no text; it counts as missing rather than reading past the end.
    return next < lines_.size() ? lines_[next] : lines_.first();
}

std::vector<LanguageTable::Entry> LanguageTable::entries() const {
    std::vector<Entry> out;
    qsizetype i = 0;
    while (i < lines_.size()) {
        const QString& line = lines_[i];
        if (line.isEmpty() || line.startsWith(QLatin1String("//"))) {
            ++i;
            continue;
        }
        // A key on the last line pairs with an empty text. The text is always the next line, even
        // if that line is a heading.
        out.push_back({line, i + 1 < lines_.size() ? lines_[i + 1] : QString()});
        i += 2;
    }
    return out;
}
