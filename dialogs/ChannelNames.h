#pragma once
#include "platform/TextCodec.h"
#include "services/DialogServices.h"

#include <array>
#include <cstdint>

// The channel names as the name dialogs read and write them, through their services.
namespace ChannelNames {

using Name = std::array<std::uint8_t, TextCodec::ChannelNameSize>;

// The model's name of ch: its bytes up to the first NUL, NUL-padded (all zero when the
// services hold no names, or for another channel).
Name current(const DialogServices& services, int ch);
// Shows the name on the block diagram's label, stores it in the model and sends it.
void rename(DialogServices& services, int ch, const Name& name);

} // namespace ChannelNames
