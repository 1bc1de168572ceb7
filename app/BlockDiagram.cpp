/*
 * Provides the block diagram's control names, pixel rectangles, decoded channel names and
 * source-bit updates, all computed from channel, block or bit indices and fixed layout tables. The
 * name functions pass an input and an output prefix to ChannelLayout::controlName. The rectangle
 * functions read their tables through at(). Labels are placed relative to their shapes, and source
 * panels relative to the output rows. Nothing here keeps state between calls.
 */
#include "app/BlockDiagram.h"
#include "device/ChannelLayout.h"

#include "platform/TextCodec.h"

#include <algorithm>

namespace BlockDiagram {

namespace {

// A stored channel name spans at most this many bytes; nameText cuts a longer span down to it
// before decoding.
constexpr int NameBytes = 8;

// Left edges of the blocks (px in their row).
constexpr std::array<int, 6> InputShapeLeft{77, 134, 191, 248, 305, 362};
// One left edge per output block, indexed in the same left-to-right order as OutputBlocks. The
// seven entries are about 59 to 60 px apart.
constexpr std::array<int, 7> OutputShapeLeft{7, 66, 126, 185, 245, 304, 364};
constexpr int InputShapeTop = 4;
constexpr QSize InputShapeSize{50, 28};
constexpr int InputLabelTop = 10;
constexpr QSize InputLabelSize{40, 16};
constexpr int OutputShapeTop = 2;
constexpr QSize OutputShapeSize{56, 28};
constexpr int OutputLabelTop = 8;
constexpr QSize OutputLabelSize{46, 16};
// The label is 10 px narrower than its shape in both rows, so this inset centres it. Input block
// 0, with its shape at x 77 and 50 px wide, gets a 40 px label at x 82, leaving 5 px on each side.
constexpr int LabelInset = 5; // a caption label's left edge from its shape's

constexpr int InputRowLeft = 45;
// Indexed by input: row A starts at y 80 and row B at y 180, both in the group box.
constexpr std::array<int, ChannelLayout::Inputs> InputRowTop{80, 180};
constexpr QSize InputRowSize{420, 35};
constexpr std::array<int, ChannelLayout::Inputs> InputNameLeft{9, 8};
constexpr int InputNameTop = 10;
constexpr QSize NameLabelSize{58, 15};

constexpr int OutputRowLeft = 590;
constexpr int OutputRowTop = 30; // Out1
// Output n's row top is OutputRowTop + n * OutputRowPitch; for example, output 5 starts at 30 +
// 200 = 230.
constexpr int OutputRowPitch = 40;
constexpr int OutputRowWidth = 508;
constexpr int OutputRowHeight = 30;
constexpr int FirstOutputRowHeight = 32;

constexpr int SourcePanelLeft = 490;
constexpr QSize SourcePanelSize{77, 35};
constexpr std::array<int, 2> SourceButtonLeft{7, 40}; // InA, InB
constexpr int SourceButtonTop = 6;
constexpr QSize SourceButtonSize{28, 23};

// An index that is negative or past the end returns the first entry instead of reading outside the
// array. A bad block or channel index therefore lands on the first position rather than failing.
template <std::size_t N> int at(const std::array<int, N>& table, int i) {
    return i >= 0 && i < int(N) ? table[std::size_t(i)] : table[0];
}

} // namespace

QString nameLabel(int ch) {
    return ChannelLayout::controlName("lbMatrixChNameIn", "lbMatrixChNameOut", ch);
}

QString stripPicture(int ch) {
    return ChannelLayout::controlName("imGainIn", "imGainOut", ch);
}

QString stripFrame(int ch) {
    return ChannelLayout::controlName("rzgGainIn", "rzgGainOut", ch);
}

QString sourceButton(int bit, int ch) {
    // Returns an empty name for an input channel and for any bit other than the InA and InB bits.
    if (!ChannelLayout::isOutput(ch) || (bit != SourceBitInA && bit != SourceBitInB)) return {};
    // A source bit is the number of its input channel.
    return ChannelLayout::controlName("rzbMatrixSelIn", "", bit) +
           ChannelLayout::controlName("", "Out", ch);
}

QString litPicture(int ch) {
    return ChannelLayout::isInput(ch) ? QStringLiteral("imGainInLight")
                                      : QStringLiteral("imGainOutLight");
}

QString normalPicture(int ch) {
    return ChannelLayout::isInput(ch) ? QStringLiteral("imGainInOrg")
                                      : QStringLiteral("imGainOutOrg");
}

QString defaultName(int ch) {
    return ChannelLayout::controlName("In ", "Out ", ch);
}

QString nameText(std::span<const std::uint8_t> name8) {
    // Taking min(size, NameBytes) keeps first() within the span, so a span shorter than 8 bytes is
    // passed whole.
    return TextCodec::nameFromBytes(name8.first(std::min<std::size_t>(name8.size(), NameBytes)));
}

std::uint16_t withSource(std::uint16_t mask, int bit, bool down) {
    // Bits outside 0..15 do not fit the 16-bit word, so the mask comes back unchanged.
    if (bit < 0 || bit > 15) return mask;
    const auto b = static_cast<std::uint16_t>(1u << bit);
    // For example, mask 0b10 with bit 0 pressed down gives 0b11, and mask 0b10 with bit 1 released
    // gives 0b00.
    return down ? std::uint16_t(mask | b) : std::uint16_t(mask & ~b);
}

QRect inputRow(int input) {
    return {QPoint(InputRowLeft, at(InputRowTop, input)), InputRowSize};
}

QRect inputShape(int block) {
    return {QPoint(at(InputShapeLeft, block), InputShapeTop), InputShapeSize};
}

QRect inputLabel(int block) {
    // The label's left edge is derived from its shape, so moving a shape in the table moves its
    // label with it.
    return {QPoint(inputShape(block).left() + LabelInset, InputLabelTop), InputLabelSize};
}

QRect inputNameLabel(int input) {
    return {QPoint(at(InputNameLeft, input), InputNameTop), NameLabelSize};
}

// Unlike the table lookups, the output index is not range-checked here. Output 0 gives (590, 30,
// 508, 32) and output 2 gives (590, 110, 508, 30).
QRect outputRow(int output) {
    return {OutputRowLeft, OutputRowTop + OutputRowPitch * output, OutputRowWidth,
            output == 0 ? FirstOutputRowHeight : OutputRowHeight};
}

QRect outputShape(int block) {
    return {QPoint(at(OutputShapeLeft, block), OutputShapeTop), OutputShapeSize};
}

QRect outputLabel(int block) {
    return {QPoint(outputShape(block).left() + LabelInset, OutputLabelTop), OutputLabelSize};
}

QRect sourcePanel(int output) {
    // Uses the same top as outputRow, so each source panel lines up with its output row; output 1
    // sits at y 70.
    return {QPoint(SourcePanelLeft, OutputRowTop + OutputRowPitch * output), SourcePanelSize};
}

QRect sourceButtonRect(int bit) {
    // Bit 0 (InA) sits at x 7 and bit 1 (InB) at x 40 in the panel. Any other bit falls back to x
    // 7.
    return {QPoint(at(SourceButtonLeft, bit), SourceButtonTop), SourceButtonSize};
}

} // namespace BlockDiagram
