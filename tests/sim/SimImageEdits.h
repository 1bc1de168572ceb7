#pragma once
#include "device/Bstm.h"
#include "device/PresetBlock.h"

#include <cstdint>

// The processor's side of the parameter setters: applies one setter request (its code and
// payload) to a parameter image at the offsets of the image layout.
//
// The request names only the edited channel; the processor spreads the value itself, over
// the link masks it was sent: the group rule for compressor, gate, PEQ band, high-pass and
// low-pass; exactly the channel's own mask for gain, polarity, mute and delay (nothing for a
// member, whose mask is 0); the channel alone for matrix, link mask, name and EQ bypass; a
// channel copy by its CopyRule.
// A re-read shows what reached the processor, not what the editor holds.
namespace SimImageEdits {

// True when code is a setter this module applies.
bool isSetter(std::uint8_t code);

// Where MCS_COPY_CHANNEL [src, dst] copies src's settings. The request names one channel,
// and a processor may spread it as the editor's offline copy does; both ways are seen.
enum class CopyRule {
    IntoGroup,       // every channel of dst's link group (the group rule), dst always among them
    DestinationOnly, // dst alone
};

// Applies the setter. Returns false, leaving the image unchanged, when the payload is too
// short or names a channel, band or side the request cannot have.
bool apply(PresetImage& image, std::uint8_t code, const BSTM& payload,
           CopyRule copyRule = CopyRule::IntoGroup);

// Mask of the channels a group-rule setter of ch writes (bit j = channel j of ch's side).
std::uint16_t groupMask(const PresetImage& image, int ch);

// Copies src's settings into dst (same side): band bypass mask, mute and whole-EQ bypass
// bits, and the record from the gate (inputs) or crossover (outputs) through the delay.
// Name, matrix word and link mask stay. False when the channels are not of one side.
bool copyChannel(PresetImage& image, int src, int dst);

} // namespace SimImageEdits
