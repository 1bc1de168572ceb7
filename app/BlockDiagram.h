#pragma once
#include "device/ChannelLayout.h"
#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

// The block diagram of the main window as data: its blocks, their labels and what a click
// on each does, the places of every element and the names the rest of the program looks
// up. Nothing here creates a widget.
namespace BlockDiagram {

// What a click on a block does.
enum class BlockAction {
    StripJump, // light the channel's gain strip and focus its fader
    Gate,      // show the input's gate window
    Peq,       // show the channel's EQ window
    Comp,      // show the output's compressor window
    OutDelay,  // show the one output delay window
};

struct BlockDef {
    const char* labelBase; // label name without the channel suffix ('A'/'B' or '1'..'6')
    const char* caption;   // caption before the language is first applied
    BlockAction action;
};

// An input row's blocks, left to right. The label names do not follow the captions.
constexpr std::array<BlockDef, 6> InputBlocks{{
    {"lbMatrixGainIn", "GAIN", BlockAction::StripJump},
    {"lbMatrixMuteIn", "GATE", BlockAction::Gate},
    {"lbMatrixHpLpIn", "HP", BlockAction::Peq},
    {"lbMatrixPeqIn", "LP", BlockAction::Peq},
    {"lbMatrixPhaseIn", "PEQ", BlockAction::Peq},
    {"lbMatrixDelayIn", "POL", BlockAction::StripJump},
}};

// An output row's blocks, left to right.
constexpr std::array<BlockDef, 7> OutputBlocks{{
    {"lbMatrixXoverOut", "XOVER", BlockAction::Peq},
    {"lbMatrixPeqOut", "PEQ", BlockAction::Peq},
    {"lbMatrixGainOut", "GAIN", BlockAction::StripJump},
    {"lbMatrixCompOut", "COMP", BlockAction::Comp},
    {"lbMatrixPhaseOut", "POL", BlockAction::StripJump},
    {"lbMatrixDelayOut", "DELAY", BlockAction::OutDelay},
    {"lbMatrixMuteOut", "MUTE", BlockAction::StripJump},
}};

constexpr const char* MatrixCaption = "MATRIX";

// Source buttons: the button's bit in the output's matrix word.
constexpr int SourceBitInA = 0;
constexpr int SourceBitInB = 1;

// The channel's name label: "lbMatrixChNameInA" .. "lbMatrixChNameOut6".
QString nameLabel(int ch);
// The strip's background picture: "imGainInA", "imGainInB", "imGainOut1" .. "imGainOut6".
QString stripPicture(int ch);
// The strip's frame: "rzgGainInA" .. "rzgGainOut6".
QString stripFrame(int ch);
// Source buttons of an output channel 2..7: "rzbMatrixSelInAOut1", "rzbMatrixSelInBOut1".
QString sourceButton(int bit, int ch);
// The hidden lit and normal pictures of an input (ch 0..1) or an output strip.
QString litPicture(int ch);
QString normalPicture(int ch);

// The caption a channel's name label shows before any name is read: "In A", "Out 3".
QString defaultName(int ch);
// A name of the model shown as text: its 8 bytes up to the first NUL, decoded from GBK.
QString nameText(std::span<const std::uint8_t> name8);

// The output's matrix word with source bit set (down) or cleared (up).
std::uint16_t withSource(std::uint16_t mask, int bit, bool down);

// ---- places (px, relative to the element's parent) ----------------------------------------
constexpr QRect GroupRect{-20, 90, 1086, 276};          // rzgFftMatrix in the client area
constexpr QRect MatrixBoxRect{477, 22, 100, 250};       // spMatrix
constexpr QRect MatrixCaptionRect{476, 6, 100, 20};     // lbMatrix
constexpr QRect InSignalRect{200, 25, 108, 29};         // plInSignal
constexpr QRect InSourceLampRect{4, 7, 15, 15};         // ledInSource in plInSignal
constexpr QRect InSourceTextRect{22, 6, 86, 17};        // lbInSource in plInSignal
constexpr QRect HiddenPaintBoxRect{-100, -100, 10, 10}; // pbMatrix, outside the visible area

QRect inputRow(int input);       // plMatrixInA/B in the group box
QRect inputShape(int block);     // a block's shape in its input row
QRect inputLabel(int block);     // its caption label
QRect inputNameLabel(int input); // lbMatrixChNameInA/B in the row
QRect outputRow(int output);     // plMatrixOut1..6 (output 0..5) in the group box
QRect outputShape(int block);
QRect outputLabel(int block);
constexpr QRect OutputNameLabelRect{428, 8, 58, 15};
QRect sourcePanel(int output); // plMatrixSelOut1..6 in the group box
constexpr QRect SourceShapeRect{2, 0, 73, 35};
QRect sourceButtonRect(int bit); // rzbMatrixSelIn{A,B}OutN in its panel

// ---- looks -------------------------------------------------------------------------------
const QColor RowFace{44, 57, 65};
const QColor BlockFill{50, 55, 67};
const QColor BlockPen{37, 40, 48};
constexpr int BlockPenWidth = 2; // px
const QColor BlockText{152, 154, 158};
constexpr int BlockFontPx = 13;
const QColor MatrixFill{63, 68, 70};
const QColor MatrixPen{22, 138, 190};
const QColor MatrixCaptionFace{22, 138, 190};
const QColor GroupFace{30, 34, 40};

} // namespace BlockDiagram
