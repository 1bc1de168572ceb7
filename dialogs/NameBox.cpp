#include "dialogs/NameBox.h"

#include "platform/InputHint.h"

#include <QLineEdit>
#include <QStringList>

namespace {
constexpr qsizetype MostNamed = 8; // refused characters named; more are shown as "…"
} // namespace

namespace NameBox {

void limit(QLineEdit& box, std::size_t maxBytes, const Translator& texts) {
    auto* validator = new NameBytesValidator(maxBytes, &box);
    auto* hint = new InputHint(box);
    // Only what the user gives the box is told: a text set by the program while the box is
    // not being typed in is taken as quietly as before.
    QObject::connect(validator, &NameBytesValidator::refused, hint,
                     [&box, hint, &texts](const NameBytesValidator::Refusal& refusal) {
                         if (box.hasFocus()) hint->tell(refusalText(refusal, texts));
                     });
    box.setValidator(validator);
}

QString refusalText(const NameBytesValidator::Refusal& refusal, const Translator& texts) {
    QStringList lines;
    if (refusal.control) lines << texts.Translate("SID_NAME_NO_CONTROL");
    if (!refusal.unencodable.isEmpty()) {
        QStringList named;
        qsizetype i = 0;
        while (i < refusal.unencodable.size() && named.size() < MostNamed) {
            const qsizetype n = refusal.unencodable[i].isHighSurrogate() ? 2 : 1;
            named << QString("“%1”").arg(refusal.unencodable.mid(i, n));
            i += n;
        }
        QString shown = named.join(' ');
        if (i < refusal.unencodable.size()) shown += QString(" …");
        lines << texts.Translate("SID_NAME_NOT_STORED").arg(shown);
    }
    if (refusal.noRoom)
        lines << texts.Translate("SID_NAME_FULL").arg(QString::number(refusal.maxBytes));
    return lines.join('\n');
}

} // namespace NameBox
