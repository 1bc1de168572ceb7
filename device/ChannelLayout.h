#pragma once
#include <QChar>
#include <QLatin1String>
#include <QString>

// The processor's channels: two inputs (InA, InB) at channels 0 and 1, six outputs
// (Out1..Out6) from channel 2. Each side numbers its channels in bit masks of its own
// (link masks, mute and bypass words, the limit bits): an input's bit is its channel, an
// output's bit is its channel - 2.
namespace ChannelLayout {

constexpr int Channels = 8;    // 0 InA, 1 InB, 2..7 Out1..Out6
constexpr int Inputs = 2;      // InA, InB
constexpr int Outputs = 6;     // Out1..Out6
constexpr int FirstOutput = 2; // channel index of Out1
constexpr int LastOutput = 7;  // channel index of Out6
constexpr int InputBands = 5;  // PEQ bands of an input
constexpr int OutputBands = 7; // PEQ bands of an output

constexpr bool isChannel(int ch) {
    return ch >= 0 && ch < Channels;
}
constexpr bool isInput(int ch) {
    return ch >= 0 && ch < FirstOutput;
}
constexpr bool isOutput(int ch) {
    return ch >= FirstOutput && ch < Channels;
}
// The first channel of ch's side: 0 for an input, 2 for an output.
constexpr int sideStart(int ch) {
    return isInput(ch) ? 0 : FirstOutput;
}
// Number of channels on ch's side.
constexpr int sideSize(int ch) {
    return isInput(ch) ? Inputs : Outputs;
}
// ch's bit number within its side's masks.
constexpr int sideBit(int ch) {
    return ch - sideStart(ch);
}
// The bits of ch's side in its side's masks: 0x03 for an input, 0x3F for an output.
constexpr int sideMask(int ch) {
    return (1 << sideSize(ch)) - 1;
}
// PEQ bands of channel ch.
constexpr int bandCount(int ch) {
    return isInput(ch) ? InputBands : OutputBands;
}
// True when band is one of channel ch's PEQ bands (and ch a channel).
constexpr bool isBand(int ch, int band) {
    return isChannel(ch) && band >= 0 && band < bandCount(ch);
}

// Name of a per-channel control: inBase + 'A'/'B' for channels 0..1, outBase + '1'..'6'
// for channels 2..7; empty for any other channel.
inline QString controlName(const char* inBase, const char* outBase, int ch) {
    if (!isChannel(ch)) return {};
    if (isInput(ch)) return QLatin1String(inBase) + QChar(u'A' + ch);
    return QLatin1String(outBase) + QChar(u'1' + sideBit(ch));
}
// The channel's short name: "InA", "InB", "Out1" .. "Out6"; empty for any other channel.
inline QString channelName(int ch) {
    return controlName("In", "Out", ch);
}
// Name of a per-channel control whose base is followed by the channel's short name
// ("isGain", 3 gives "isGainOut2"); base alone for any other channel.
inline QString controlName(const QString& base, int ch) {
    return base + channelName(ch);
}

} // namespace ChannelLayout
