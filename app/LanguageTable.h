#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// The values the main window's language setting takes.
namespace LanguageName {
constexpr const char* English = "English";
constexpr const char* ChineseGB = "ChineseGB";
} // namespace LanguageName

// One language table: a list of lines in which a key line is followed by its text line.
// Lines beginning with "//" are section headings; an empty line may end the list.
// A text is taken whole, leading and trailing blanks included.
//
// Lookup matches the first line of the whole list that equals the key without regard to
// letter case and returns the line after it. A key that is not found yields the first line
// of the table (its heading), so a missing text shows up on screen instead of failing.
class LanguageTable {
public:
    struct Entry {
        QString key;
        QString text;
    };

    LanguageTable() = default;
    explicit LanguageTable(QStringList lines);

    // Splits UTF-8 decoded text into lines ("\n" or "\r\n"); a final line break adds no line.
    static LanguageTable fromText(const QString& text);

    // The table built into the program for a language value ("English" or "ChineseGB");
    // any other value gets the English table. Loaded once, never changed.
    static const LanguageTable& builtIn(const QString& language);

    // The raw UTF-8 bytes of a built-in table; empty when the resource is missing.
    static QByteArray builtInText(const QString& language);

    // The text of key. A key not in the table, or found on the last line with no line
    // after it, returns the first line; an empty table returns an empty string.
    QString translate(const QString& key) const;

    // The key/text pairs in table order, headings and empty lines skipped.
    std::vector<Entry> entries() const;

    const QStringList& lines() const { return lines_; }

private:
    QStringList lines_;
    QHash<QString, qsizetype> firstIndex_; // case-folded line -> index of its first occurrence
};
