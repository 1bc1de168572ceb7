#include "dialogs/LostChangesReport.h"

#include "device/ChangeNames.h"

#include <QStringList>

namespace LostChangesReport {
namespace {

// Puts the fill-ins into a text; a text without %1 or %2 (a missing key) is left as it is.
QString fill(QString text, const QString& arg1, const QString& arg2 = {}) {
    return text.replace(QLatin1String("%2"), arg2).replace(QLatin1String("%1"), arg1);
}

QString shown(const ChangeNames::Name& name, const Translator& texts) {
    return fill(texts.Translate(name.key), name.arg1, name.arg2);
}

// The line for these names, every one of them: the text for one change or the one for
// several.
QString line(const QStringList& names, const char* oneKey, const char* manyKey,
             const Translator& texts) {
    return fill(texts.Translate(names.size() == 1 ? oneKey : manyKey),
                names.join(texts.Translate("SID_CHANGES_SEPARATOR")));
}

} // namespace

QString text(const LostChanges& lost, const Translator& texts) {
    QStringList unconfirmed;
    QStringList unsent;
    // The frames come in the order they were handed over: a setting goes on the line of its
    // latest change, in that change's place. A newer value that never left is what the user
    // must repeat, whatever became of an older one.
    for (const UnansweredFrame& frame : lost.frames) {
        const std::optional<ChangeNames::Name> name = ChangeNames::of(frame.bytes);
        if (!name) continue;
        const QString text = shown(*name, texts);
        unconfirmed.removeOne(text);
        unsent.removeOne(text);
        (frame.written ? unconfirmed : unsent).append(text);
    }
    // What the user asked for leads its line; each goes before the ones after it.
    qsizetype unconfirmedOps = 0;
    qsizetype unsentOps = 0;
    for (const UnfinishedOperation& op : lost.operations) {
        const QString text = shown(op.name, texts);
        if (unconfirmed.contains(text) || unsent.contains(text)) continue;
        if (op.mayHaveApplied)
            unconfirmed.insert(unconfirmedOps++, text);
        else
            unsent.insert(unsentOps++, text);
    }
    QStringList lines;
    if (!unconfirmed.isEmpty())
        lines.append(line(unconfirmed, "SID_CHANGES_NOT_CONFIRMED_ONE",
                          "SID_CHANGES_NOT_CONFIRMED_MANY", texts));
    if (!unsent.isEmpty())
        lines.append(line(unsent, "SID_CHANGES_NOT_SENT_ONE", "SID_CHANGES_NOT_SENT_MANY", texts));
    return lines.join('\n');
}

} // namespace LostChangesReport
