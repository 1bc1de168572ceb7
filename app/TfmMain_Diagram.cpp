// The block diagram in the upper part of the main window: a row of blocks per input, the
// MATRIX box with two source buttons per output, and a row of blocks per output. A block
// opens its editor window, or, for gain, polarity and mute, lights the channel's gain strip
// and puts the keyboard focus on its fader. A name label opens the channel-name dialog.
#include "app/BlockDiagram.h"
#include "app/DiagramLabel.h"
#include "app/DiagramShape.h"
#include "app/StripPicture.h"
#include "app/TfmMain.h"
#include "device/ChannelLayout.h"
#include "device/LUnitControl.h"
#include "dialogs/TfmChannelName.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "editors/eq/EqWindow.h"
#include "platform/BitmapButton.h"
#include "platform/Environment.h"
#include "platform/LedLamp.h"
#include "platform/TextCodec.h"
#include "platform/TrackBar.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <array>

namespace {

namespace BD = BlockDiagram;

// Tag given to the MATRIX caption label; the channel labels carry their channel number as tag
// instead, which their click handlers read back.
constexpr int MatrixCaptionTag = 11;
constexpr int SourceGroupBase = 1; // + bit: each source button is a toggle of its own

// Strip backgrounds (top and bottom of the gradient): normal and lit.
const QColor StripTop{72, 78, 82};
const QColor StripBottom{50, 54, 58};
// Lit pair of gradient colours: jumpToStrip swaps a strip to the picture made from these, and
// tmLightTimer swaps it back to the normal pair.
const QColor StripLitTop{40, 150, 210};
const QColor StripLitBottom{18, 72, 110};
// Face colour a source button takes while it is down.
const QColor SourceDownFace{22, 138, 190};

// Creates a named frame owned by parent at r; an invalid face, such as a default QColor(), leaves
// the background unfilled so whatever lies behind shows through, while a valid one fills the
// Window role.
QFrame* makePanel(QWidget* parent, const QString& name, const QRect& r, const QColor& face) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setGeometry(r);
    if (face.isValid()) {
        QPalette pal = panel->palette();
        pal.setColor(QPalette::Window, face);
        panel->setPalette(pal);
        panel->setAutoFillBackground(true);
    }
    return panel;
}

// Rounded block outline drawn as a child of the row. It has no object name, so findChild cannot
// reach it. The label created after it is a later sibling and so stacks above it, keeping the
// caption visible and clickable.
void makeBlockShape(QWidget* row, const QRect& r) {
    auto* shape = new DiagramShape(DiagramShape::Kind::RoundRect, BD::BlockFill, BD::BlockPen,
                                   BD::BlockPenWidth, row);
    shape->setGeometry(r);
}

// The tag is what the click handlers read to learn the channel. Text colour is always set; a
// background is filled only when face is valid, otherwise the label stays transparent over its
// block shape.
DiagramLabel* makeLabel(QWidget* parent, const QString& name, const QRect& r, const QString& text,
                        int tag, const QColor& textColor, const QColor& face) {
    auto* l = new DiagramLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(r);
    l->setTag(tag);
    l->setAlignment(Qt::AlignCenter);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, textColor);
    if (face.isValid()) {
        pal.setColor(QPalette::Window, face);
        l->setAutoFillBackground(true);
    }
    l->setPalette(pal);
    return l;
}

// The pixel size (not point size) keeps block captions the same size in pixels whatever the
// screen's DPI setting.
QFont blockFont() {
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(BD::BlockFontPx);
    f.setBold(true);
    return f;
}

// 11-pixel bold font for channel-name labels; the test-signal text reuses it with only the family
// changed.
QFont nameFont() {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

// The test-signal indicator: a lit lamp and the generator's name in white bold text, both
// hidden until a test signal is chosen (ShowTestSignal).
void makeTestSignalIndicator(QWidget* group) {
    // An invalid colour leaves this panel unfilled, so the group's face shows behind the lamp and
    // text.
    QFrame* panel = makePanel(group, QStringLiteral("plInSignal"), BD::InSignalRect, QColor());
    auto* lamp = new LedLamp(panel);
    lamp->setObjectName(QStringLiteral("ledInSource"));
    lamp->setGeometry(BD::InSourceLampRect);
    lamp->setActive(true);
    lamp->hide();
    auto* text = new QLabel(panel);
    text->setObjectName(QStringLiteral("lbInSource"));
    text->setGeometry(BD::InSourceTextRect);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont font = nameFont();
    font.setFamily(QStringLiteral("Arial"));
    text->setFont(font);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    text->setPalette(pal);
    text->hide();
}

} // namespace

// Every click connection uses stripsContext_ as its context object, so destroying that object
// drops all diagram connections at once. Strip frames must already exist as children, since the
// strip pictures are looked up by name.
void TfmMain::buildDiagram(QWidget* client) {
    QObject* context = stripsContext_.get();
    auto* group = makePanel(client, QStringLiteral("rzgFftMatrix"), BD::GroupRect, BD::GroupFace);
    // Puts the group at the bottom of the client's sibling stack so other client widgets stay on
    // top of it.
    group->lower();

    // Wires a label's click to a member handler, passing the label itself as sender; each handler
    // casts it back and reads its tag.
    auto on = [this, context](DiagramLabel* l, void (TfmMain::*handler)(QObject*)) {
        connect(l, &DiagramLabel::clicked, context, [this, l, handler] { (this->*handler)(l); });
    };
    // StripJump picks the input or output gain handler by side; both jump to the strip named by
    // the tag. Any other action value yields a null pointer.
    auto handlerFor = [](BD::BlockAction action, bool input) -> void (TfmMain::*)(QObject*) {
        switch (action) {
        case BD::BlockAction::StripJump:
            return input ? &TfmMain::lbMatrixGainInAClick : &TfmMain::lbMatrixGainOut1Click;
        case BD::BlockAction::Gate:
            return &TfmMain::lbMatrixMuteInAClick;
        case BD::BlockAction::Peq:
            return &TfmMain::lbMatrixPeqOut1Click;
        case BD::BlockAction::Comp:
            return &TfmMain::lbMatrixCompOut1Click;
        case BD::BlockAction::OutDelay:
            return &TfmMain::lbMatrixDelayOut1Click;
        }
        return nullptr;
    };

    // The MATRIX box first, so the rows and source panels lie above it.
    auto* box =
        new DiagramShape(DiagramShape::Kind::Rectangle, BD::MatrixFill, BD::MatrixPen, 1, group);
    box->setObjectName(QStringLiteral("spMatrix"));
    box->setGeometry(BD::MatrixBoxRect);
    auto* caption = makeLabel(group, QStringLiteral("lbMatrix"), BD::MatrixCaptionRect,
                              QLatin1String(BD::MatrixCaption), MatrixCaptionTag, Qt::white,
                              BD::MatrixCaptionFace);
    caption->setFont(blockFont());
    connect(caption, &DiagramLabel::clicked, context, [this] { pbMatrixClick(); });

    // Row position comes from sideBit(ch), while object names and tags use ch itself.
    for (int ch = 0; ch < ChannelLayout::Inputs; ++ch) {
        const int i = ChannelLayout::sideBit(ch);
        auto* row = makePanel(group, ChannelLayout::controlName("plMatrixIn", "", ch),
                              BD::inputRow(i), BD::RowFace);
        // Each block gets its outline first and then its caption label on top, tagged with ch and
        // wired to the handler for the block's action.
        for (std::size_t k = 0; k < BD::InputBlocks.size(); ++k) {
            const BD::BlockDef& b = BD::InputBlocks[k];
            makeBlockShape(row, BD::inputShape(int(k)));
            auto* l = makeLabel(row, ChannelLayout::controlName(b.labelBase, "", ch),
                                BD::inputLabel(int(k)), QLatin1String(b.caption), ch, BD::BlockText,
                                QColor());
            l->setFont(blockFont());
            on(l, handlerFor(b.action, true));
        }
        // Black-on-white name label, tagged with ch; clicking it opens the channel-name dialog for
        // that channel.
        auto* name = makeLabel(row, BD::nameLabel(ch), BD::inputNameLabel(i), BD::defaultName(ch),
                               ch, Qt::black, Qt::white);
        name->setFont(nameFont());
        on(name, &TfmMain::lbMatrixChNameInAClick);
    }

    // The output range is inclusive of LastOutput.
    for (int ch = ChannelLayout::FirstOutput; ch <= ChannelLayout::LastOutput; ++ch) {
        const int n = ChannelLayout::sideBit(ch);
        auto* row = makePanel(group, ChannelLayout::controlName("", "plMatrixOut", ch),
                              BD::outputRow(n), BD::RowFace);
        for (std::size_t k = 0; k < BD::OutputBlocks.size(); ++k) {
            const BD::BlockDef& b = BD::OutputBlocks[k];
            makeBlockShape(row, BD::outputShape(int(k)));
            auto* l = makeLabel(row, ChannelLayout::controlName("", b.labelBase, ch),
                                BD::outputLabel(int(k)), QLatin1String(b.caption), ch,
                                BD::BlockText, QColor());
            l->setFont(blockFont());
            on(l, handlerFor(b.action, false));
        }
        // All output name labels share one rectangle because each lies in its own row panel.
        auto* name = makeLabel(row, BD::nameLabel(ch), BD::OutputNameLabelRect, BD::defaultName(ch),
                               ch, Qt::black, Qt::white);
        name->setFont(nameFont());
        on(name, &TfmMain::lbMatrixChNameInAClick);

        // The source panel belongs to the group, not the output row, and takes the matrix fill
        // colour.
        auto* panel = makePanel(group, ChannelLayout::controlName("", "plMatrixSelOut", ch),
                                BD::sourcePanel(n), BD::MatrixFill);
        makeBlockShape(panel, BD::SourceShapeRect);
        for (int bit : {BD::SourceBitInA, BD::SourceBitInB}) {
            // A source bit is the number of its input channel; the button shows its short name.
            auto* b = new BitmapButton(ChannelLayout::channelName(bit), panel);
            b->setObjectName(BD::sourceButton(bit, ch));
            b->setGeometry(BD::sourceButtonRect(bit));
            // Each bit gets its own group index, and all-up is allowed, so both sources may be
            // down together, or neither.
            b->setGroupIndex(SourceGroupBase + bit);
            b->setAllowAllUp(true);
            // The tag holds the source bit; the click handler uses it with the captured output
            // channel to change that output's matrix mask.
            b->setTag(bit);
            b->setDownColor(SourceDownFace);
            connect(b, &BitmapButton::clicked, context,
                    [this, b, ch] { rzbMatrixSelInAOut1Click(b, ch); });
        }
    }

    makeTestSignalIndicator(group);
    auto* paintBox = new QWidget(group);
    paintBox->setObjectName(QStringLiteral("pbMatrix"));
    paintBox->setGeometry(BD::HiddenPaintBoxRect);
    paintBox->hide();

    // Strip backgrounds: the hidden lit and normal pictures, and one visible picture per strip
    // beneath the strip's controls.
    QSize stripInner;
    // Frames that are not found are skipped. The picture is the frame size minus 2 in each
    // direction and sits at (1,1), leaving a one-pixel border; for example, an 80x300 frame gets a
    // 78x298 picture.
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        auto* frame = findChild<QWidget*>(BD::stripFrame(ch));
        if (!frame) continue;
        stripInner = frame->size() - QSize(2, 2);
        // The hidden lit and normal pictures are built only for a channel where ch equals
        // sideStart(ch), sized from that channel's frame.
        if (ch == ChannelLayout::sideStart(ch)) {
            const QPixmap lit =
                StripPicture::stripBackground(stripInner, StripLitTop, StripLitBottom);
            const QPixmap normal = StripPicture::stripBackground(stripInner, StripTop, StripBottom);
            for (const auto& [pictureName, pixmap] :
                 {std::pair{BD::litPicture(ch), lit}, {BD::normalPicture(ch), normal}}) {
                // Hidden copies parented to the client serve only as named sources for assign;
                // they are never shown.
                auto* hidden = new StripPicture(client);
                hidden->setObjectName(pictureName);
                hidden->setGeometry(QRect(QPoint(0, 0), stripInner));
                hidden->setPicture(pixmap);
                hidden->hide();
            }
        }
        auto* picture = new StripPicture(frame);
        picture->setObjectName(BD::stripPicture(ch));
        picture->setGeometry(QRect(QPoint(1, 1), stripInner));
        // Every visible strip starts on the normal picture and is lowered beneath the strip's
        // controls.
        picture->assign(*findChild<StripPicture*>(BD::normalPicture(ch)));
        picture->lower();
    }

    tmMatrix = makeTimer("tmMatrix", 100, &TfmMain::tmMatrixTimer); // never enabled
}

// Schedules a repaint of the whole diagram group; it does nothing if the group has not been built.
void TfmMain::RedrawDiagram() {
    if (auto* group = findChild<QWidget*>(QStringLiteral("rzgFftMatrix"))) group->update();
}

// Reads ChannelNameSize bytes per channel from the model and shows them as label text.
void TfmMain::ShowChannelNames() {
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        if (QLabel* l = label(BD::nameLabel(ch)))
            l->setText(BD::nameText(std::span<const std::uint8_t>(Model->GetChannelName(ch),
                                                                  TextCodec::ChannelNameSize)));
}

// Names longer than ChannelNameSize are cut; shorter ones are zero-filled. For example, 3 bytes
// into a larger array leave the rest as 0. The label is updated before the model.
void TfmMain::SetChannelName(int ch, std::span<const std::uint8_t> name) {
    std::array<std::uint8_t, TextCodec::ChannelNameSize> bytes{}; // a short name is NUL-padded
    std::copy_n(name.begin(), std::min(name.size(), bytes.size()), bytes.begin());
    if (QLabel* l = label(BD::nameLabel(ch))) l->setText(BD::nameText(bytes));
    Model->SetChannelName(ch, bytes);
}

const std::uint8_t* TfmMain::GetChannelName(int ch) const {
    return Model->GetChannelName(ch);
}

// LitChannel is set even when the strip picture is missing; tmLight later restores the normal
// picture.
void TfmMain::jumpToStrip(int ch) {
    EnableTimer(tmLight);
    LitChannel = ch;
    auto* picture = findChild<StripPicture*>(BD::stripPicture(ch));
    if (!picture) return;
    if (auto* lit = findChild<StripPicture*>(BD::litPicture(ch))) picture->assign(*lit);
    // The fader takes the keyboard focus inside the program; no pointer input is made.
    if (TrackBar* fader = gainFader(ch)) fader->setFocus(Qt::OtherFocusReason);
}

// Stopping first makes the timer fire once per jump. A picture counts as lit when its pixmap
// cacheKey equals the lit picture's, which is how the shared pixmap is recognised.
void TfmMain::tmLightTimer() {
    tmLight->stop();
    // Every strip still lit goes back to its normal picture, not only the latest one.
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        auto* picture = findChild<StripPicture*>(BD::stripPicture(ch));
        auto* lit = findChild<StripPicture*>(BD::litPicture(ch));
        auto* normal = findChild<StripPicture*>(BD::normalPicture(ch));
        if (picture && lit && normal && picture->picture().cacheKey() == lit->picture().cacheKey())
            picture->assign(*normal);
    }
}

// The tag is the channel whose strip to light and whose fader takes focus.
void TfmMain::lbMatrixGainInAClick(QObject* sender) {
    if (auto* l = qobject_cast<DiagramLabel*>(sender)) jumpToStrip(l->tag());
}

void TfmMain::lbMatrixGainOut1Click(QObject* sender) {
    if (auto* l = qobject_cast<DiagramLabel*>(sender)) jumpToStrip(l->tag());
}

// The gate-action block opens the gate editor for the tagged channel; a null window means nothing
// is shown.
void TfmMain::lbMatrixMuteInAClick(QObject* sender) {
    auto* l = qobject_cast<DiagramLabel*>(sender);
    if (!l) return;
    if (EditorWindow* w = GateWindowFor(l->tag())) w->Show();
}

void TfmMain::lbMatrixPeqOut1Click(QObject* sender) {
    auto* l = qobject_cast<DiagramLabel*>(sender);
    if (!l) return;
    if (EditorWindow* w = EqWindowFor(l->tag())) w->Show();
}

void TfmMain::lbMatrixCompOut1Click(QObject* sender) {
    auto* l = qobject_cast<DiagramLabel*>(sender);
    if (!l) return;
    if (EditorWindow* w = CompWindowFor(l->tag())) w->Show();
}

// One delay window serves all outputs, so the tag is not read.
void TfmMain::lbMatrixDelayOut1Click(QObject* sender) {
    if (!qobject_cast<DiagramLabel*>(sender)) return;
    if (fmOutDelay) fmOutDelay->Show();
}

// The channel is set before the text, and the dialog runs modally.
void TfmMain::lbMatrixChNameInAClick(QObject* sender) {
    auto* l = qobject_cast<DiagramLabel*>(sender);
    if (!l || !fmChannelName) return;
    fmChannelName->SetChannel(l->tag());
    // The dialog starts from what the label shows, not from the model's bytes.
    fmChannelName->SetNameText(l->text());
    Environment::get().runModal(*fmChannelName);
}

void TfmMain::pbMatrixClick() {}

void TfmMain::tmMatrixTimer() {}

// Builds the new mask from the stored one, the button's source bit and whether the button is now
// down, stores it in the model, then repaints the diagram.
void TfmMain::rzbMatrixSelInAOut1Click(QObject* sender, int ch) {
    auto* b = qobject_cast<BitmapButton*>(sender);
    if (!b) return;
    const std::uint16_t mask = BD::withSource(Model->GetMatrix(ch), b->tag(), b->isDown());
    Model->SetMatrix(ch, mask);
    RedrawDiagram();
}
