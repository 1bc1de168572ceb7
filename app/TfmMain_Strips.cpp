// The gain strips in the lower part of the main window: one strip per channel (InA, InB,
// Out1..Out6) with a fader, a typed gain, polarity and mute buttons and the level meters.
// Every strip is built by one loop over the channel table; one handler per kind of control
// serves all eight strips and reads the channel from the control's tag. An edit goes
// through the model's setter (which stores it for the whole link group and sends the edited
// channel's frame, on a follower then its leader's) and is then shown on every strip of the
// group.
#include "app/GainStrip.h"
#include "app/StripPicture.h"
#include "app/TfmMain.h"
#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "device/LevelMeters.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/FramedPanel.h"
#include "platform/LevelBar.h"
#include "platform/TextCodec.h"
#include "platform/TrackBar.h"
#include "platform/WidgetColours.h"

#include <QFrame>
#include <QLabel>

namespace {

constexpr int StripTop = 373;    // px from the client area's top, below the block diagram
constexpr int StripWidth = 116;  // px
constexpr int StripHeight = 262; // px
constexpr int StripFontPx = 11;  // the window's Tahoma at height -11

// One row per channel: the strip's left edge and its title.
struct StripDef {
    int left; // px
    const char* title;
};

constexpr StripDef Strips[ChannelLayout::Channels] = {
    {60, "In A"},   {187, "In B"},  {314, "Out 1"}, {441, "Out 2"},
    {568, "Out 3"}, {695, "Out 4"}, {822, "Out 5"}, {950, "Out 6"},
};

// Places inside a strip (px). The fader's centre lies 60 px from the strip's left edge,
// where the block diagram's jump to a strip points.
const QRect TitleRect{0, 2, StripWidth, 16};
const QRect ShowGainRect{36, 20, 48, 14};
const QRect LimitRect{6, 22, 16, 8};
const QRect LevelRect{6, 34, 16, 190};
const QRect FaderRect{48, 34, 24, 190};
const QRect ShowPhaseRect{70, 36, 46, 14};
const QRect PhaseRect{78, 52, 34, 22};
const QRect ShowMuteRect{70, 100, 46, 14};
const QRect MuteRect{78, 116, 34, 22};
const QRect EditRect{22, 232, 72, 22};

// Each toggle button has a group of its own (buttons of one parent share groups by index).
constexpr int PhaseGroupBase = 10; // + channel
constexpr int MuteGroupBase = 20;  // + channel

const QColor StripFace{63, 68, 70};
const QColor StripEdge{22, 138, 190};
const QColor StripText{214, 218, 224};
const QColor PhaseDownFace{22, 138, 190};
const QColor MuteDownFace{200, 40, 30};
const QColor LampOffColor{70, 0, 0};
const QColor LampLitColor{255, 30, 20};

QString name(const char* base, int ch) {
    return ChannelLayout::controlName(QLatin1String(base), ch);
}

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QRect& r, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setGeometry(r);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

BitmapButton* makeToggle(QWidget* parent, const QString& objectName, const QRect& r,
                         const QString& caption, int group, int ch, const QColor& downFace) {
    auto* b = new BitmapButton(caption, parent);
    b->setObjectName(objectName);
    b->setGeometry(r);
    b->setGroupIndex(group);
    b->setAllowAllUp(true);
    b->setTag(ch);
    b->setDownColor(downFace);
    return b;
}

} // namespace

void TfmMain::buildStrips(QWidget* client) {
    QObject* context = stripsContext_.get();
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        const StripDef& def = Strips[ch];
        auto* strip = new FramedPanel(StripFace, StripEdge, StripPicture::CornerRadius, client);
        strip->setObjectName(name("rzgGain", ch));
        strip->setGeometry(def.left, StripTop, StripWidth, StripHeight);
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(StripFontPx);
        strip->setFont(font);
        WidgetColours::setText(*strip, StripText);

        QLabel* title = makeLabel(strip, name("lbGain", ch), TitleRect, QLatin1String(def.title));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        makeLabel(strip, name("lbShowGain", ch), ShowGainRect, QStringLiteral("GAIN"));
        makeLabel(strip, name("lbShowPhase", ch), ShowPhaseRect, QString());
        makeLabel(strip, name("lbShowMute", ch), ShowMuteRect, QString());

        auto* level = new LevelBar(Qt::Vertical, strip);
        level->setObjectName(name("pbLevel", ch));
        level->setGeometry(LevelRect);
        level->setRange(LevelMeters::BarMin, LevelMeters::BarMax);
        level->setTag(ch);
        if (ChannelLayout::isOutput(ch)) {
            auto* lamp = new LevelBar(Qt::Horizontal, strip);
            lamp->setObjectName(name("pbLimit", ch));
            lamp->setGeometry(LimitRect);
            lamp->setRange(LevelMeters::LampOff, LevelMeters::LampLit);
            lamp->setSegmentSize(LimitRect.width()); // one segment: a lamp
            lamp->setPercent1(0);
            lamp->setPercent2(0);
            lamp->setZoneColors(2, LampOffColor, LampLitColor);
            lamp->setTag(ch);
        }

        auto* fader = new TrackBar(Qt::Vertical, strip);
        fader->setObjectName(name("isGain", ch));
        fader->setGeometry(FaderRect);
        fader->setRange(GainStrip::FaderMin, GainStrip::FaderMax);
        fader->setPageSize(GainStrip::FaderPageSize);
        fader->setPosition(0);
        fader->setTag(ch);
        connect(fader, &TrackBar::changed, context, [this, fader] { isGainInAChange(fader); });

        auto* edit = new EditBox(strip);
        edit->setObjectName(name("edGain", ch));
        edit->setGeometry(EditRect);
        edit->setAlignment(Qt::AlignCenter);
        edit->setText(QStringLiteral("+0.0"));
        edit->setTag(ch);
        connect(edit, &EditBox::committed, context, [this, edit](EditCommitFilter::Reason reason) {
            if (reason == EditCommitFilter::Reason::Enter)
                edGainInAKeyDown(edit, Qt::Key_Return);
            else
                edGainInAExit(edit);
        });

        auto* phase = makeToggle(strip, name("rzbPhase", ch), PhaseRect, QStringLiteral("\u00D8"),
                                 PhaseGroupBase + ch, ch, PhaseDownFace);
        connect(phase, &BitmapButton::clicked, context, [this, phase] { rzbPhaseInAClick(phase); });
        auto* mute = makeToggle(strip, name("rzbMute", ch), MuteRect, QStringLiteral("M"),
                                MuteGroupBase + ch, ch, MuteDownFace);
        connect(mute, &BitmapButton::clicked, context, [this, mute] { rzbMuteInAClick(mute); });
    }
}

TrackBar* TfmMain::gainFader(int ch) const {
    return findChild<TrackBar*>(name("isGain", ch));
}

EditBox* TfmMain::gainEdit(int ch) const {
    return findChild<EditBox*>(name("edGain", ch));
}

BitmapButton* TfmMain::phaseButton(int ch) const {
    return findChild<BitmapButton*>(name("rzbPhase", ch));
}

BitmapButton* TfmMain::muteButton(int ch) const {
    return findChild<BitmapButton*>(name("rzbMute", ch));
}

LevelBar* TfmMain::levelBar(int ch) const {
    if (!ChannelLayout::isChannel(ch)) return nullptr;
    return findChild<LevelBar*>(name("pbLevel", ch));
}

LevelBar* TfmMain::limitLamp(int ch) const {
    if (!ChannelLayout::isOutput(ch)) return nullptr;
    return findChild<LevelBar*>(name("pbLimit", ch));
}

void TfmMain::isGainInAChange(TrackBar* fader) {
    if (session_->commands().IsBulkUpdate())
        return; // the strips are being filled from the model or mirrored
    const int ch = fader->tag();
    const int p = fader->position();
    if (EditBox* edit = gainEdit(ch)) edit->setText(GainStrip::gainText(p));
    model().SetGain(ch, static_cast<std::uint16_t>(GainStrip::gainWordFromPosition(p)));
    MirrorGain(static_cast<std::uint8_t>(ch), p);
}

void TfmMain::edGainInAKeyDown(EditBox* edit, int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) typedGain(edit);
}

void TfmMain::edGainInAExit(EditBox* edit) {
    typedGain(edit);
}

void TfmMain::typedGain(EditBox* edit) {
    TrackBar* fader = gainFader(edit->tag());
    if (!fader) return;
    const std::optional<int> q =
        GainStrip::typedGainChange(WideToAnsi(edit->text()), fader->position());
    if (!q) {
        // Refused, or the value already shown: the text comes back and nothing is sent.
        edit->setText(GainStrip::gainText(fader->position()));
        edit->moveCaretToEnd();
        return;
    }
    // The fader clamps q and raises its change event, as q differs from its position.
    fader->setPosition(*q);
    edit->setText(GainStrip::gainText(fader->position()));
}

void TfmMain::showPhaseLabel(int ch, bool down) {
    if (QLabel* l = label(name("lbShowPhase", ch)))
        l->setText(Translate(down ? "SID_PHASE_ON" : "SID_PHASE_OFF"));
}

void TfmMain::rzbPhaseInAClick(BitmapButton* button) {
    const int ch = button->tag();
    const bool down = button->isDown();
    showPhaseLabel(ch, down);
    model().SetPolarity(ch, down ? 1 : 0);
    MirrorPolarity(static_cast<std::uint8_t>(ch), down ? 1 : 0);
}

void TfmMain::rzbMuteInAClick(BitmapButton* button) {
    const int ch = button->tag();
    const bool down = button->isDown();
    model().SetMute(ch, down ? 1 : 0);
    MirrorMute(static_cast<std::uint8_t>(ch), down ? 1 : 0);
}

void TfmMain::rzbMuteClick(int ch) {
    if (BitmapButton* b = muteButton(ch)) rzbMuteInAClick(b);
}

void TfmMain::MirrorGain(std::uint8_t ch, int position) {
    const bool wasBulk = session_->commands().IsBulkUpdate();
    session_->SetBulkUpdate(true); // the faders moved here send nothing
    for (int j : model().LinkedChannels(ch)) {
        if (EditBox* edit = gainEdit(j)) edit->setText(GainStrip::gainText(position));
        if (TrackBar* fader = gainFader(j)) fader->setPosition(position);
    }
    session_->SetBulkUpdate(wasBulk);
}

void TfmMain::MirrorMute(std::uint8_t ch, int down) {
    for (int j : model().LinkedChannels(ch))
        if (BitmapButton* b = muteButton(j)) b->setDown(down != 0);
}

void TfmMain::MirrorPolarity(std::uint8_t ch, int down) {
    for (int j : model().LinkedChannels(ch)) {
        if (BitmapButton* b = phaseButton(j)) b->setDown(down != 0);
        showPhaseLabel(j, down != 0);
    }
}

void TfmMain::showStrip(int ch, const LUnitControl& model) {
    if (ChannelLayout::isOutput(ch)) {
        const std::uint16_t sources = model.GetMatrix(ch);
        if (BitmapButton* b = button(name("rzbMatrixSelInA", ch))) b->setDown((sources & 1) != 0);
        if (BitmapButton* b = button(name("rzbMatrixSelInB", ch))) b->setDown((sources & 2) != 0);
    }
    if (TrackBar* fader = gainFader(ch)) {
        fader->setPosition(model.GetGain(ch) + fader->minimum());
        if (EditBox* edit = gainEdit(ch)) edit->setText(GainStrip::gainText(fader->position()));
    }
    if (BitmapButton* b = muteButton(ch)) b->setDown(model.IsMuted(ch));
    const bool inverted = model.GetPolarity(ch);
    if (BitmapButton* b = phaseButton(ch)) b->setDown(inverted);
    showPhaseLabel(ch, inverted);
}
