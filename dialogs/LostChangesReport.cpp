#include "dialogs/LostChangesReport.h"

#include "device/ChangeNames.h"

#include <QStringList>

#include <algorithm>
#include <unordered_map>
#include <vector>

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
    // One entry per change (FrameChange::number), in the order its frames were handed over,
    // the unfinished operations before them.
    struct Change {
        std::uint64_t number;
        ChangeNames::Name name;
        bool operation = false;
        bool named = false; // it can change the processor: an operation, or a frame that applies
        bool left = false;  // some of it may have reached the processor
    };
    std::vector<Change> changes;
    std::unordered_map<std::uint64_t, std::size_t> index; // number -> its entry
    const auto entry = [&](std::uint64_t number, const ChangeNames::Name& name) -> Change& {
        if (number != 0) {
            const auto [at, added] = index.try_emplace(number, changes.size());
            if (!added) return changes[at->second];
        }
        return changes.emplace_back(Change{number, name});
    };
    for (const UnfinishedOperation& op : lost.operations) {
        Change& c = entry(op.change, op.name);
        c.operation = c.named = true;
        c.left = c.left || op.mayHaveApplied;
    }
    // A frame that cannot change the processor (a follower's own, an operation's read) names
    // nothing by itself; polls and level requests carry no change at all.
    for (const UnansweredFrame& frame : lost.frames) {
        if (frame.change.number == 0) continue;
        Change& c = entry(frame.change.number, frame.change.name);
        c.named = c.named || frame.change.applies;
        c.left = c.left || (frame.change.applies && frame.written);
    }

    // Each name told once. What the user asked for leads its line, each before the ones after
    // it; an operation a later change of the same name tells is left to that change. A setting
    // changed more than once goes on the line of its latest change, in that change's place: a
    // newer value that never left is what the user must repeat, whatever became of an older one.
    struct Told {
        QString text;
        bool left;
        bool operation;
    };
    std::vector<Told> told;
    for (const Change& c : changes) {
        if (!c.named) continue;
        const QString text = shown(c.name, texts);
        const auto same =
            std::find_if(told.begin(), told.end(), [&](const Told& t) { return t.text == text; });
        if (same != told.end()) {
            if (c.operation) continue;
            told.erase(same);
        }
        told.push_back({text, c.left, c.operation});
    }
    QStringList unconfirmed;
    QStringList unsent;
    for (const bool operations : {true, false})
        for (const Told& t : told)
            if (t.operation == operations) (t.left ? unconfirmed : unsent).append(t.text);
    QStringList lines;
    if (!unconfirmed.isEmpty())
        lines.append(line(unconfirmed, "SID_CHANGES_NOT_CONFIRMED_ONE",
                          "SID_CHANGES_NOT_CONFIRMED_MANY", texts));
    if (!unsent.isEmpty())
        lines.append(line(unsent, "SID_CHANGES_NOT_SENT_ONE", "SID_CHANGES_NOT_SENT_MANY", texts));
    return lines.join('\n');
}

} // namespace LostChangesReport
