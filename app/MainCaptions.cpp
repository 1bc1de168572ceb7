/*
 * Lists, as rules, every main-window control whose caption changes with the language, and computes
 * each caption. buildRules appends the rules in a fixed order, which rules() builds once and
 * caches. That order is menu items, the Connected item, the IP scan button, the preset label, the
 * buttons, the menu link button, per-channel mute and phase labels, then the block diagram labels.
 * textFor looks up a rule's key through a caller-supplied translate function. For conditional
 * rules it may pick otherKey by the connected flag or a button query, and for the preset rule it
 * appends the preset number.
 */
#include "app/MainCaptions.h"
#include "device/ChannelLayout.h"

#include "app/LanguageTable.h"

namespace {

// Pairs a control's objectName with the text key of its caption.
struct FixedCaption {
    const char* control;
    const char* key;
};

// Menu items with a fixed key, in menu order. Separators, "MemoShow" and "HidData" keep
// their own captions; "Connected" depends on the link state and is added separately.
constexpr FixedCaption MenuCaptions[] = {
    {"File", "SID_FILE"},
    {"Open", "SID_OPEN"},
    {"Save", "SID_SAVE"},
    {"Upload", "SID_UPLOAD"},
    {"Download", "SID_DOWNLOAD"},
    {"FactoryDefault", "SID_RETRUN_FACTORY"},
    {"Exit", "SID_EXIT"},
    {"Link", "SID_LINK"},
    {"Copy", "SID_COPY"},
    {"Setting", "SID_SETTING"},
    {"SettingID", "SID_SET_ID"},
    {"NetworkSetup", "SID_SET_NETWORK"},
    {"ChNameList", "SID_CH_NAME_LIST"},
    {"TestTone", "SID_TEST_TONE"},
    {"Lock", "SID_LOCK"},
    {"LanguageSel", "SID_LANGUAGE"},
    {"ChineseSimplified", "SID_CHINESE_SIMPLIFIED"},
    {"ChineseTraditional", "SID_CHINESE_TRODITIONAL"},
    {"English", "SID_ENGLISH"},
    {"Help", "SID_HELP"},
    {"Rs232Code", "SID_RS232_CODE"},
    {"LockSetup", "SID_LOCK_SETUP"},
    {"BlockDiagram", "SID_BLOCK"},
    {"Connect", "SID_CONNECT"},
    {"ConnectHelp", "SID_CONNECT_HELP"},
    {"About", "SID_ABOUT"},
};

// Buttons whose captions do not depend on any state.
constexpr FixedCaption ButtonCaptions[] = {
    {"rzbLink", "SID_LINK"},
    {"rzbCopy", "SID_COPY"},
    {"rzbStore", "SID_BT_STORE"},
    {"rzbRecall", "SID_BT_RECALL"},
};

// Block diagram labels of one input row, the letter appended. The label names do not match
// what the blocks show: the captions follow the blocks' order on screen, not the names.
constexpr FixedCaption InputDiagramCaptions[] = {
    {"lbMatrixGainIn", "SID_BD_GAIN"},   {"lbShowGainIn", "SID_BD_GAIN"},
    {"lbMatrixMuteIn", "SID_BD_GATE"},   {"lbMatrixHpLpIn", "SID_BD_HPF"},
    {"lbMatrixPeqIn", "SID_BD_LPF"},     {"lbMatrixPhaseIn", "SID_BD_PEQ"},
    {"lbMatrixDelayIn", "SID_BD_PHASE"},
};

// Block diagram labels of one output row, the digit appended.
constexpr FixedCaption OutputDiagramCaptions[] = {
    {"lbMatrixXoverOut", "SID_BD_XOVER"}, {"lbMatrixPeqOut", "SID_BD_PEQ"},
    {"lbMatrixGainOut", "SID_BD_GAIN"},   {"lbShowGainOut", "SID_BD_GAIN"},
    {"lbMatrixCompOut", "SID_BD_COMP"},   {"lbMatrixPhaseOut", "SID_BD_PHASE"},
    {"lbMatrixDelayOut", "SID_BD_DELAY"}, {"lbMatrixMuteOut", "SID_BD_MUTE"},
};

// Per-channel control names in strip order: 'A', 'B', then '1'..'6'.
QStringList channelNames(const char* inPrefix, const char* outPrefix) {
    // Builds one name per channel from 0 up to Channels - 1, so index ch in every list built here
    // refers to the same channel.
    QStringList names;
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        names << ChannelLayout::controlName(inPrefix, outPrefix, ch);
    return names;
}

// A fixed rule leaves otherKey null and button empty, because only the conditional sources read
// them.
CaptionRule fixed(const QString& control, const char* key) {
    return CaptionRule{control, key, nullptr, QString(), CaptionSource::Fixed};
}

std::vector<CaptionRule> buildRules() {
    std::vector<CaptionRule> out;
    for (const FixedCaption& c : MenuCaptions)
        out.push_back(fixed(QLatin1String(c.control), c.key));
    // The Connected menu item shows SID_DISCONNECT while connected and SID_CONNECT otherwise.
    out.push_back({QStringLiteral("Connected"), "SID_DISCONNECT", "SID_CONNECT", QString(),
                   CaptionSource::ByConnected});
    out.push_back(fixed(QStringLiteral("rzbIpScan"), "SID_IP_SCAN"));

    out.push_back({QStringLiteral("lbPstNum"), "SID_PRESET", nullptr, QString(),
                   CaptionSource::PresetNumber});

    for (const FixedCaption& c : ButtonCaptions)
        out.push_back(fixed(QLatin1String(c.control), c.key));
    // The menu link button shows SID_ONLINE while connected and SID_OFFLINE otherwise.
    out.push_back({QStringLiteral("rzbMenuLink"), "SID_ONLINE", "SID_OFFLINE", QString(),
                   CaptionSource::ByConnected});

    const QStringList mutes = channelNames("lbShowMuteIn", "lbShowMuteOut");
    const QStringList phases = channelNames("lbShowPhaseIn", "lbShowPhaseOut");
    const QStringList phaseButtons = channelNames("rzbPhaseIn", "rzbPhaseOut");
    // All three lists come from channelNames and have the same length, so phases[ch] and
    // phaseButtons[ch] belong to mutes[ch]'s channel.
    for (qsizetype ch = 0; ch < mutes.size(); ++ch) {
        out.push_back(fixed(mutes[ch], "SID_MUTE"));
        // Each phase label shows SID_PHASE_ON while its own channel's phase button is down, and
        // SID_PHASE_OFF otherwise.
        out.push_back({phases[ch], "SID_PHASE_ON", "SID_PHASE_OFF", phaseButtons[ch],
                       CaptionSource::ByButtonDown});
    }

    out.push_back(fixed(QStringLiteral("lbMatrix"), "SID_BD_MATRIX"));
    // Each input channel gets all seven input-row entries, and each output channel later gets all
    // eight output-row entries, in list order.
    for (int ch = 0; ch < ChannelLayout::Inputs; ++ch)
        for (const FixedCaption& c : InputDiagramCaptions)
            out.push_back(fixed(ChannelLayout::controlName(c.control, "", ch), c.key));
    for (int ch = ChannelLayout::FirstOutput; ch <= ChannelLayout::LastOutput; ++ch)
        for (const FixedCaption& c : OutputDiagramCaptions)
            out.push_back(fixed(ChannelLayout::controlName("", c.control, ch), c.key));
    return out;
}

} // namespace

namespace MainCaptions {

const std::vector<CaptionRule>& rules() {
    // Built on the first call and reused afterwards; the returned reference stays valid for the
    // whole program.
    static const std::vector<CaptionRule> all = buildRules();
    return all;
}

QString textFor(const CaptionRule& rule, const MainCaptionState& state,
                const std::function<QString(const QString& key)>& translate) {
    const QString key = QLatin1String(rule.key);
    switch (rule.source) {
    case CaptionSource::Fixed:
        return translate(key);
    case CaptionSource::ByConnected:
        // The condition picks between key and otherKey; the translation happens after the key is
        // chosen.
        return translate(state.connected ? key : QLatin1String(rule.otherKey));
    case CaptionSource::ByButtonDown: {
        // An empty isButtonDown counts as every button up, so otherKey is used.
        const bool down = state.isButtonDown && state.isButtonDown(rule.button);
        return translate(down ? key : QLatin1String(rule.otherKey));
    }
    case CaptionSource::PresetNumber:
        return presetNumberText(translate(key), state.currentPreset);
    }
    // Reached only for a source value outside the enumerators.
    return {};
}

QString presetNumberText(const QString& presetText, int preset) {
    // Preset 12 appends " U12" and preset 0 appends " F00". A negative preset keeps its sign after
    // F, so -1 gives " F-1".
    return presetText +
           (preset > 0 ? QString::asprintf(" U%02d", preset) : QString::asprintf(" F%02d", preset));
}

QString languageForTag(int tag) {
    // Tag 1 falls to the default, like any other unlisted value.
    switch (tag) {
    case 0:
        return QLatin1String(LanguageName::ChineseGB);
    case 2:
        return QLatin1String(LanguageName::English);
    default:
        return {};
    }
}

} // namespace MainCaptions
