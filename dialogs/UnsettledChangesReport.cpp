#include "dialogs/UnsettledChangesReport.h"

#include "device/ChangeNames.h"

#include <QStringList>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace UnsettledChangesReport {
namespace {

// Puts the fill-ins into a text; a text without %1 or %2 (a missing key) is left as it is.
QString fill(QString text, const QString& arg1, const QString& arg2 = {}) {
    return text.replace(QLatin1String("%2"), arg2).replace(QLatin1String("%1"), arg1);
}

QString shown(const ChangeNames::Name& name, const Translator& texts) {
    return fill(texts.Translate(name.key), name.arg1, name.arg2);
}

// Each outcome's line: its text for one change and for several, in the order they are told.
struct Line {
    Outcome outcome;
    const char* one;
    const char* many;
};
constexpr Line Lines[] = {
    {Outcome::NotConfirmed, "SID_CHANGES_NOT_CONFIRMED_ONE", "SID_CHANGES_NOT_CONFIRMED_MANY"},
    {Outcome::NotSent, "SID_CHANGES_NOT_SENT_ONE", "SID_CHANGES_NOT_SENT_MANY"},
    {Outcome::PresetsEmptied, "SID_CHANGES_PRESETS_EMPTIED", "SID_CHANGES_PRESETS_EMPTIED"},
    {Outcome::NoFileWritten, "SID_CHANGES_NO_FILE_WRITTEN", "SID_CHANGES_NO_FILE_WRITTEN"},
    {Outcome::NotReadBack, "SID_CHANGES_NOT_READ_BACK_ONE", "SID_CHANGES_NOT_READ_BACK_MANY"},
};

} // namespace

QString text(const UnsettledChanges& unsettled, const Translator& texts) {
    // One entry per change (FrameChange::number), in the order its frames were handed over,
    // the unfinished operations before them.
    struct Entry {
        FrameChange change;
        bool operation = false;
        Outcome outcome = Outcome::NotSent;
    };
    std::vector<Entry> entries;
    std::unordered_map<std::uint64_t, std::size_t> index; // number -> its entry
    const auto entry = [&](const FrameChange& change) -> Entry& {
        if (change.number != 0) {
            const auto [at, added] = index.try_emplace(change.number, entries.size());
            if (!added) return entries[at->second];
        }
        return entries.emplace_back(Entry{change});
    };
    for (const UnfinishedOperation& op : unsettled.operations) {
        Entry& e = entry(op.change);
        e.operation = true;
        e.change.changesProcessor = true; // told whatever it does: the user asked for it
        e.outcome = op.outcome;
    }
    // A frame that does not change the processor (a follower's own, an operation's read) names
    // nothing by itself; polls and level requests carry no change at all.
    for (const UnansweredFrame& frame : unsettled.frames) {
        if (frame.change.number == 0) continue;
        Entry& e = entry(frame.change);
        if (!frame.change.changesProcessor) continue;
        e.change.changesProcessor = true;
        // An operation the exchange took as acknowledged whose frame the link cannot vouch
        // for (its answer may have been another's) is what that frame tells.
        if (e.outcome == Outcome::NotReadBack)
            e.outcome = frame.written ? Outcome::NotConfirmed : Outcome::NotSent;
        else if (e.outcome == Outcome::NotSent && frame.written)
            e.outcome = Outcome::NotConfirmed;
    }

    // Each name told once. What the user asked for leads its line, each before the ones after
    // it; an operation a later change of the same name tells is left to that change. A setting
    // changed more than once goes on the line of its latest change, in that change's place: a
    // newer value that never left is what the user must repeat, whatever became of an older one.
    std::vector<const Entry*> told;
    for (const Entry& e : entries) {
        if (!e.change.changesProcessor) continue;
        const auto same = std::find_if(told.begin(), told.end(), [&](const Entry* t) {
            return t->change.name == e.change.name;
        });
        if (same != told.end()) {
            if (e.operation) continue;
            told.erase(same);
        }
        told.push_back(&e);
    }
    QStringList lines;
    for (const Line& line : Lines) {
        QStringList names;
        for (const bool operations : {true, false})
            for (const Entry* t : told)
                if (t->operation == operations && t->outcome == line.outcome)
                    names.append(shown(t->change.name, texts));
        if (names.isEmpty()) continue;
        lines.append(fill(texts.Translate(names.size() == 1 ? line.one : line.many),
                          names.join(texts.Translate("SID_CHANGES_SEPARATOR"))));
    }
    return lines.join('\n');
}

} // namespace UnsettledChangesReport
