// The readers of typed values, as the windows call them: the gain strips, the EQ band
// tables (frequency, Q, gain), the delay boxes, the compressor and gate boxes, the ID/IP
// dialog, the lock code and the channel names. Input: a reader byte, two bytes of a value
// the reader's window could show, then the typed text.
//
// No reader may crash or give a value outside its range, and the text a window shows for a
// valid value, typed back, selects that value again.
#include "app/GainStrip.h"
#include "dialogs/NetworkSetupRules.h"
#include "dialogs/PasswordValidator.h"
#include "display/BandConversions.h"
#include "display/BandTable.h"
#include "display/ResponseConstants.h"
#include "editors/dynamics/DelayUnits.h"
#include "editors/dynamics/DynamicsEntry.h"
#include "platform/TextCodec.h"
#include "tests/fuzz/support/FuzzHarness.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

using FuzzHarness::require;

// Picks v into min..max.
int pick(unsigned v, int min, int max) {
    return min + int(v % unsigned(max - min + 1));
}

void gainStrip(unsigned value, std::string_view text) {
    const int current = pick(value, GainStrip::FaderMin, GainStrip::FaderMax);
    if (const auto p = GainStrip::typedGainChange(text, current))
        require(*p != current, "a typed gain asked for the fader's own position");
    const std::string shown = GainStrip::gainText(current).toStdString();
    require(GainStrip::typedGainPosition(shown) == current,
            "the gain text " + shown + " does not select its position");
    require(!GainStrip::typedGainChange(shown, current),
            "committing the unchanged text " + shown + " moved the fader");
}

const std::array<BandTableRules, 5> bandRules{BandTableRules::allpass(), BandTableRules::gain(),
                                              BandTableRules::hpLp(), BandTableRules::type8(),
                                              BandTableRules::simple()};

void bandTable(unsigned value, const std::string& text) {
    BandTable table(bandRules[value % bandRules.size()]);
    const int field = int(value / bandRules.size()) % 3;
    const bool halfDb = table.rules().typedGain == BandTableRules::TypedGain::HalfDb;
    const int gainMax = halfDb ? 24 : 120;
    const BandRow& row = table.row(0);
    switch (field) {
    case 0: {
        const bool ok = table.frequencyTyped(0, text);
        const int code = row.frequencyPosition + FreqCodeOneKHz;
        require(code >= 0 && code <= FreqCodeMax, "a typed frequency left the code range");
        if (!ok) break;
        const std::string shown = row.frequencyText;
        table.frequencyTyped(0, shown);
        require(row.frequencyPosition + FreqCodeOneKHz == code,
                "the frequency text " + shown + " does not select its code");
        break;
    }
    case 1: {
        // No round trip here: the Q texts come from the Q table, typed Q values from the
        // 1.0594 rule, and the two grids differ (a shown "1.30" reads back as another code).
        table.qTyped(0, text, value & 1);
        require(row.qPosition >= 0 && row.qPosition <= QCodeMax, "a typed Q left the code range");
        break;
    }
    default: {
        const bool ok = table.gainTyped(0, text);
        const int position = row.gainPosition;
        require(position >= -gainMax && position <= gainMax, "a typed gain left its range");
        if (!ok) break;
        const std::string shown = row.gainText;
        table.gainTyped(0, shown);
        require(row.gainPosition == position,
                "the gain text " + shown + " does not select its position");
        break;
    }
    }
}

void delayBox(unsigned value, std::string_view text) {
    const DelayUnits::Scale& scale = value & 1 ? DelayUnits::InputScale : DelayUnits::OutputScale;
    const auto unit = static_cast<DelayUnits::Unit>((value >> 1) % 3);
    const int current = pick(value >> 3, 0, scale.maxWord);
    const DelayUnits::TypedDelay typed = DelayUnits::readTypedDelay(scale, unit, text, current);
    if (typed.kind == DelayUnits::TypedDelay::Accept)
        require(typed.position >= 0 && typed.position <= scale.maxWord && typed.position != current,
                "a typed delay left its range");
    const std::string shown = DelayUnits::formatPosition(scale, unit, current);
    require(DelayUnits::readTypedDelay(scale, unit, shown, current).kind !=
                DelayUnits::TypedDelay::Accept,
            "committing the unchanged text " + shown + " moved the slider");
    const int other = current == 0 ? 1 : 0;
    const DelayUnits::TypedDelay back = DelayUnits::readTypedDelay(scale, unit, shown, other);
    require(back.kind == DelayUnits::TypedDelay::Accept && back.position == current,
            "the delay text " + shown + " does not select its word");
}

struct DynamicsBox {
    DynamicsEntry::BoxRule rule;
    int min, max; // the box's track-bar range
};
// The value boxes of the compressor and the gate.
constexpr DynamicsBox DynamicsBoxes[] = {
    {DynamicsEntry::BoxRule::Threshold, -180, 40}, // compressor threshold
    {DynamicsEntry::BoxRule::Threshold, -180, 0},  // gate threshold
    {DynamicsEntry::BoxRule::Time, 0, 998},        // attack
    {DynamicsEntry::BoxRule::Time, 9, 2999},       // release
    {DynamicsEntry::BoxRule::Time, 9, 998},        // hold
    {DynamicsEntry::BoxRule::Ratio, 0, 15},        {DynamicsEntry::BoxRule::Knee, 0, 12},
};

void dynamicsBox(unsigned value, std::string_view text) {
    const DynamicsBox& box = DynamicsBoxes[value % std::size(DynamicsBoxes)];
    const int current = pick(value / std::size(DynamicsBoxes), box.min, box.max);
    // An accepted position goes to the track bar, which clamps it to its range.
    DynamicsEntry::readBox(box.rule, text, box.min, box.max, current);
    // The box commits on focus loss also with its text unchanged: that changes nothing.
    const std::string shown = DynamicsEntry::boxText(box.rule, current);
    const DynamicsEntry::Entry same =
        DynamicsEntry::readBox(box.rule, shown, box.min, box.max, current);
    require(same.outcome != DynamicsEntry::Outcome::Accepted || same.position == current,
            "committing the unchanged text " + shown + " moved the bar");
    // Typed into a box standing elsewhere, the text selects its position; "Limit" is refused.
    const int other = current == box.min ? box.max : box.min;
    const DynamicsEntry::Entry back =
        DynamicsEntry::readBox(box.rule, shown, box.min, box.max, other);
    const bool limiter =
        box.rule == DynamicsEntry::BoxRule::Ratio && current == DynamicsEntry::LimiterIndex;
    require(limiter ? back.outcome == DynamicsEntry::Outcome::Rejected
                    : back.outcome == DynamicsEntry::Outcome::Accepted && back.position == current,
            "the box text " + shown + " does not select its position");
}

void idAndAddress(unsigned value, const QString& text) {
    if (const auto id = NetworkSetupRules::typedId(text))
        require(*id >= NetworkSetupRules::IdMin && *id <= NetworkSetupRules::IdMax,
                "a typed ID left its range");
    const int currentId = pick(value, NetworkSetupRules::IdMin, NetworkSetupRules::IdMax);
    const QString idShown = NetworkSetupRules::clampIdText(text, currentId);
    const auto idBack = NetworkSetupRules::typedId(idShown);
    require(idBack && *idBack >= NetworkSetupRules::IdMin && *idBack <= NetworkSetupRules::IdMax,
            "the ID box shows no ID after " + idShown.toStdString());
    require(NetworkSetupRules::typedId(QString::number(currentId)) == currentId,
            "an ID's text does not select it");

    const std::uint32_t current = value * 2654435761u;
    // The box keeps a valid text as typed, spaces around it included; the address reads it
    // trimmed, as the dialog does.
    const QString octet = NetworkSetupRules::clampOctetText(text, int(value & 0xFF));
    bool ok = false;
    const int shownOctet = octet.trimmed().toInt(&ok);
    require(ok && shownOctet >= 0 && shownOctet <= NetworkSetupRules::OctetMax,
            "an address box shows no octet after " + octet.toStdString());
    std::array<QString, 4> boxes;
    for (int i = 0; i < 4; ++i)
        boxes[std::size_t(i)] = QString::number(NetworkSetupRules::octetOf(current, i));
    require(NetworkSetupRules::typedAddress(boxes, 0) == current,
            "an address's texts do not select it");
    boxes[value % 4] = text;
    NetworkSetupRules::typedAddress(boxes, current);
}

void lockCode(const QString& text) {
    QString typed = text;
    int pos = 0;
    PasswordValidator validator;
    if (validator.validate(typed, pos) == QValidator::Acceptable)
        for (QChar c : typed)
            require(c.unicode() >= 0x20 && c.unicode() <= 0x7E && !c.isLower(),
                    "the lock code box took a character it must refuse");
    const auto code = TextCodec::passwordBytes(text);
    if (!code) return;
    for (std::uint8_t b : *code)
        require(b >= 0x20 && b <= 0x7E, "a lock code holds a byte that is not printable ASCII");
    const QString back = QString::fromLatin1(reinterpret_cast<const char*>(code->data()), 4);
    require(TextCodec::passwordBytes(back) == code, "a lock code's text does not select it");
}

void channelName(const QString& text) {
    const auto bytes = TextCodec::channelNameBytes(text);
    const QString shown = TextCodec::nameFromBytes(bytes);
    if (text.contains(QChar(0))) return; // no box takes a NUL
    require(TextCodec::channelNameBytes(shown) == bytes,
            "the channel name " + shown.toStdString() + " does not give its bytes again");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzHarness::start(argc, argv, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const unsigned value = unsigned(data[1]) | unsigned(data[2]) << 8;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    const QString wide = QString::fromUtf8(text);
    switch (data[0] % 7) {
    case 0:
        gainStrip(value, text);
        break;
    case 1:
        bandTable(value, text);
        break;
    case 2:
        delayBox(value, text);
        break;
    case 3:
        dynamicsBox(value, text);
        break;
    case 4:
        idAndAddress(value, wide);
        break;
    case 5:
        lockCode(wide);
        break;
    default:
        channelName(wide);
        break;
    }
    return 0;
}
