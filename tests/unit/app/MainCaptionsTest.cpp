/*
 * Checks the caption rules that MainCaptions supplies for the main window's controls. Each control
 * must appear once, in menu, button, strip, diagram order, with keys that both built-in language
 * tables translate. The helpers look a rule up by control name and render it through textFor,
 * against a MainCaptionState, with the English table as translator, so fixed and state-dependent
 * captions can be compared with their English text. The last test pins down presetNumberText
 * formatting and the tag-to-language mapping.
 */
#include "app/MainCaptions.h"
#include "app/LanguageTable.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>

namespace {

// A linear search over rules() that returns null when no rule names the control, which captionOf
// turns into a sentinel instead of dereferencing.
const CaptionRule* findRule(const QString& control) {
    for (const CaptionRule& r : MainCaptions::rules())
        if (r.control == control) return &r;
    return nullptr;
}

// The translator handed to textFor looks each key up in the built-in English table, so every
// expected caption here is English.
QString englishText(const QString& key) {
    return LanguageTable::builtIn(QLatin1String(LanguageName::English)).translate(key);
}

QString captionOf(const char* control, const MainCaptionState& state) {
    const CaptionRule* rule = findRule(QLatin1String(control));
    // A missing rule yields a readable mismatch in the assertion rather than a crash.
    if (!rule) return QStringLiteral("<no rule>");
    return MainCaptions::textFor(*rule, state, englishText);
}

} // namespace

TEST(MainCaptionsTest, EveryControlIsCaptionedOnceWithKeysBothTablesHold) {
    const auto& rules = MainCaptions::rules();
    // 26 menu items + Connected + rzbIpScan, lbPstNum, 5 buttons, 8 strips x 2 labels,
    // lbMatrix + 2 input rows x 7 + 6 output rows x 8.
    EXPECT_EQ(rules.size(), 28u + 1u + 5u + 16u + 1u + 14u + 48u);
    // Collects control names so that a second rule for the same control is reported at the point
    // it appears.
    QSet<QString> seen;
    for (const CaptionRule& r : rules) {
        SCOPED_TRACE(r.control.toStdString());
        EXPECT_FALSE(seen.contains(r.control)) << "captioned twice";
        seen.insert(r.control);
        for (const char* key : {r.key, r.otherKey}) {
            if (!key) continue;
            for (const char* language : {LanguageName::English, LanguageName::ChineseGB}) {
                const LanguageTable& table = LanguageTable::builtIn(QLatin1String(language));
                // A translation equal to the table's first line counts as a key the table does not
                // hold, in either English or ChineseGB.
                EXPECT_NE(table.translate(QLatin1String(key)), table.lines().first()) << key;
            }
        }
        // A rule has a second key exactly when its source is ByConnected or ByButtonDown, the two
        // sources whose caption depends on state.
        EXPECT_EQ(r.otherKey != nullptr, r.source == CaptionSource::ByConnected ||
                                             r.source == CaptionSource::ByButtonDown);
    }
    // These two controls must get no rule at all.
    EXPECT_FALSE(seen.contains(QStringLiteral("MemoShow")));
    EXPECT_FALSE(seen.contains(QStringLiteral("HidData")));
}

TEST(MainCaptionsTest, CaptionsAreAppliedInMenuButtonStripDiagramOrder) {
    const auto& rules = MainCaptions::rules();
    // Maps each control name to its index in rules(); a duplicated name would keep only its last
    // index.
    std::map<QString, std::size_t> at;
    for (std::size_t i = 0; i < rules.size(); ++i)
        at[rules[i].control] = i;
    const char* order[] = {"File",
                           "About",
                           "Connected",
                           "rzbIpScan",
                           "lbPstNum",
                           "rzbLink",
                           "rzbMenuLink",
                           "lbShowMuteInA",
                           "lbShowPhaseOut6",
                           "lbMatrix",
                           "lbMatrixGainInA",
                           "lbMatrixDelayInB",
                           "lbMatrixXoverOut1",
                           "lbMatrixMuteOut6"};
    // Each name is compared with its predecessor. The ASSERT stops the test on an unknown name,
    // because operator[] would otherwise insert index 0 and give a misleading order failure.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        SCOPED_TRACE(order[i]);
        ASSERT_TRUE(at.count(QLatin1String(order[i])));
        EXPECT_LT(at[QLatin1String(order[i - 1])], at[QLatin1String(order[i])]);
    }
}

// The input rows' label names do not match their blocks; the captions follow the blocks.
TEST(MainCaptionsTest, DiagramLabelsShowTheirBlocksText) {
    const struct {
        const char* control;
        const char* english;
    } cases[] = {
        {"lbMatrix", "MATRIX"},
        {"lbMatrixGainInA", "GAIN"},
        {"lbShowGainInB", "GAIN"},
        {"lbMatrixMuteInA", "GATE"},
        {"lbMatrixHpLpInB", "HP"},
        {"lbMatrixPeqInA", "LP"},
        {"lbMatrixPhaseInB", "PEQ"},
        {"lbMatrixDelayInA", "PHASE"},
        {"lbMatrixXoverOut1", "XOVER"},
        {"lbMatrixPeqOut2", "PEQ"},
        {"lbMatrixGainOut3", "GAIN"},
        {"lbShowGainOut4", "GAIN"},
        {"lbMatrixCompOut5", "COMP"},
        {"lbMatrixPhaseOut6", "PHASE"},
        {"lbMatrixDelayOut1", "DELAY"},
        {"lbMatrixMuteOut6", "MUTE"},
        {"lbShowMuteOut3", "Mute"},
        {"rzbStore", "Store"},
        {"FactoryDefault", "Factory Default"},
        {"LockSetup", "Lock"},
        {"rzbIpScan", "IP Scan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // A default state is offline, preset 0, with no button query, so only the rule's fixed key
        // decides the text.
        EXPECT_EQ(captionOf(c.control, MainCaptionState{}), QString::fromUtf8(c.english));
    }
}

TEST(MainCaptionsTest, ConditionalCaptionsFollowTheStateAtTheSwitch) {
    // Online with preset 5, where only rzbPhaseOut2 reports its button down, so Out2's polarity
    // reads Inverse and Out1's reads Normal.
    MainCaptionState online;
    online.connected = true;
    online.currentPreset = 5;
    online.isButtonDown = [](const QString& b) { return b == QLatin1String("rzbPhaseOut2"); };
    const MainCaptionState offline; // every button up, preset 0

    const struct {
        const char* name;
        const MainCaptionState* state;
        const char* control;
        const char* expected;
    } cases[] = {
        {"Connected item online", &online, "Connected", "Disconnect"},
        {"Connected item offline", &offline, "Connected", "Connect"},
        {"link button online", &online, "rzbMenuLink", "Online"},
        {"link button offline", &offline, "rzbMenuLink", "Offline"},
        {"polarity down", &online, "lbShowPhaseOut2", "Inverse"},
        {"polarity up", &online, "lbShowPhaseOut1", "Normal"},
        {"polarity, no button query", &offline, "lbShowPhaseInA", "Normal"},
        {"user preset", &online, "lbPstNum", "Preset : U05"},
        {"factory state", &offline, "lbPstNum", "Preset : F00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(captionOf(c.control, *c.state), QString::fromUtf8(c.expected));
    }
}

TEST(MainCaptionsTest, PresetNumberAndLanguageTags) {
    const struct {
        int preset;
        const char* expected;
    } presets[] = {{1, "P U01"}, {30, "P U30"}, {0, "P F00"}, {-1, "P F-1"}, {100, "P U100"}};
    for (const auto& p : presets) {
        SCOPED_TRACE(p.preset);
        EXPECT_EQ(MainCaptions::presetNumberText(QStringLiteral("P"), p.preset),
                  QLatin1String(p.expected));
    }
    // Tags 0 and 2 name the two languages, and tag 1 maps to an empty string.
    EXPECT_EQ(MainCaptions::languageForTag(0), QLatin1String("ChineseGB"));
    EXPECT_EQ(MainCaptions::languageForTag(2), QLatin1String("English"));
    EXPECT_EQ(MainCaptions::languageForTag(1), QString());
}
