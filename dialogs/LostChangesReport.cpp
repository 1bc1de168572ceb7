#include "dialogs/LostChangesReport.h"

#include "device/ChangeNames.h"

#include <QStringList>

namespace LostChangesReport {
namespace {

// Puts the fill-ins into a text; a text without %1 or %2 (a missing key) is left as it is.
QString fill(QString text, const QString& arg1, const QString& arg2 = {}) {
    return text.replace(QLatin1String("%2"), arg2).replace(QLatin1String("%1"), arg1);
}

// "a, b, c", or "a, b, c and N more" past NamesShown names.
QString listed(const QStringList& names, const Translator& texts) {
    const QString separator = texts.Translate("SID_CHANGES_SEPARATOR");
    if (names.size() <= NamesShown) return names.join(separator);
    const QString shown = names.first(NamesShown).join(separator);
    return fill(texts.Translate("SID_CHANGES_MORE"), shown,
                QString::number(names.size() - NamesShown));
}

} // namespace

QString text(const std::vector<UnansweredFrame>& frames, const Translator& texts) {
    QStringList unconfirmed;
    QStringList unsent;
    for (const UnansweredFrame& frame : frames) {
        const std::optional<ChangeNames::Name> name = ChangeNames::of(frame.bytes);
        if (!name) continue;
        const QString shown = fill(texts.Translate(name->key), name->arg1, name->arg2);
        QStringList& list = frame.written ? unconfirmed : unsent;
        if (!list.contains(shown)) list.append(shown);
    }
    QStringList lines;
    if (!unconfirmed.isEmpty())
        lines.append(
            fill(texts.Translate("SID_CHANGES_NOT_CONFIRMED"), listed(unconfirmed, texts)));
    if (!unsent.isEmpty())
        lines.append(fill(texts.Translate("SID_CHANGES_NOT_SENT"), listed(unsent, texts)));
    return lines.join('\n');
}

} // namespace LostChangesReport
