#include "device/ChangeNames.h"

#include "device/ChannelLayout.h"
#include "device/McsCodes.h"

#include <algorithm>
#include <iterator>

namespace ChangeNames {
namespace {

// Which payload bytes fill a name in, and how many the payload must hold for them.
enum class Fill {
    None,       // nothing
    Channel,    // byte 0: the channel
    Band,       // byte 0: the channel, byte 1: the band from 0
    Copy,       // byte 0: the source, byte 1: the destination (what changes)
    Preset,     // byte 0: the preset number, 0 F00, n Un
    PresetIndex // byte 1: the preset index from 0 (byte 0 is the block)
};

struct Row {
    std::uint8_t code;
    const char* key;
    Fill fill;
};

// One row for every code that changes what the processor holds (Mcs::ChangesProcessor).
constexpr Row Rows[] = {
    {Mcs::WRITE_EEPROM, "SID_CHANGE_UNIT_INFO", Fill::None},
    {Mcs::MCS_RECALL_PRESET, "SID_CHANGE_RECALL", Fill::Preset},
    {Mcs::MCS_STORE_PRESET, "SID_CHANGE_STORE", Fill::Preset},
    {Mcs::MCS_DOWNLOAD_START, "SID_CHANGE_UNIT_DOWNLOAD", Fill::None},
    {Mcs::DOWNLOAD, "SID_CHANGE_DOWNLOAD", Fill::PresetIndex},
    {Mcs::PRESETNAME, "SID_CHANGE_PRESET_NAME", Fill::None},
    {Mcs::MCS_COPY_CHANNEL, "SID_CHANGE_COPY", Fill::Copy},
    {Mcs::SET_LOCK, "SID_CHANGE_LOCK", Fill::None},
    {Mcs::COMP, "SID_CHANGE_COMP", Fill::Channel},
    {Mcs::LOW_PASS, "SID_CHANGE_LOW_PASS", Fill::Channel},
    {Mcs::HIGH_PASS, "SID_CHANGE_HIGH_PASS", Fill::Channel},
    {Mcs::PEQ, "SID_CHANGE_PEQ", Fill::Band},
    {Mcs::GAIN, "SID_CHANGE_GAIN", Fill::Channel},
    {Mcs::MUTE, "SID_CHANGE_MUTE", Fill::Channel},
    {Mcs::POLARITY, "SID_CHANGE_POLARITY", Fill::Channel},
    {Mcs::DELAY, "SID_CHANGE_DELAY", Fill::Channel},
    {Mcs::WORK_MODE, "SID_CHANGE_TEST_TONE", Fill::None},
    {Mcs::MATRIX, "SID_CHANGE_MATRIX", Fill::Channel},
    {Mcs::MCS_LINK_MASK, "SID_CHANGE_LINK", Fill::Channel},
    {Mcs::MCS_EQ_BYPASS, "SID_CHANGE_EQ_BYPASS", Fill::Channel},
    {Mcs::CHANNEL_NAME, "SID_CHANGE_CHANNEL_NAME", Fill::Channel},
    {Mcs::GATE, "SID_CHANGE_GATE", Fill::Channel},
};

std::size_t bytesNeeded(Fill fill) {
    switch (fill) {
    case Fill::None:
        return 0;
    case Fill::Channel:
    case Fill::Preset:
        return 1;
    case Fill::Band:
    case Fill::Copy:
    case Fill::PresetIndex:
        return 2;
    }
    return 0;
}

// The channel's short name; a number the processor has no channel for is shown as it is.
QString channel(std::uint8_t ch) {
    const QString name = ChannelLayout::channelName(ch);
    return name.isEmpty() ? QString::number(ch) : name;
}

// A preset number as the main window shows it: 0 is F00, n is Un.
QString preset(int number) {
    return QString::asprintf(number == 0 ? "F%02d" : "U%02d", number);
}

} // namespace

std::optional<Name> of(std::span<const std::uint8_t> frame) {
    if (frame.size() <= std::size_t(Mcs::CodeOffset)) return std::nullopt;
    const std::uint8_t code = frame[Mcs::CodeOffset];
    if (!Mcs::ChangesProcessor(code)) return std::nullopt;
    const Row* row = std::find_if(std::begin(Rows), std::end(Rows),
                                  [code](const Row& r) { return r.code == code; });
    if (row == std::end(Rows)) return std::nullopt;
    // The payload is LEN - 1 bytes (LEN counts the code); the frame's end markers are not.
    const std::size_t len = frame[Mcs::LenOffset];
    const std::size_t payloadSize =
        std::min(len > 0 ? len - 1 : 0, frame.size() - std::size_t(Mcs::PayloadOffset));
    const std::span<const std::uint8_t> p = frame.subspan(Mcs::PayloadOffset, payloadSize);
    if (p.size() < bytesNeeded(row->fill)) return std::nullopt;

    switch (row->fill) {
    case Fill::None:
        return Name{row->key, {}, {}};
    case Fill::Channel:
        return Name{row->key, channel(p[0]), {}};
    case Fill::Band:
        return Name{row->key, channel(p[0]), QString::number(p[1] + 1)};
    case Fill::Copy:
        return Name{row->key, channel(p[1]), channel(p[0])};
    case Fill::Preset:
        return Name{row->key, preset(p[0]), {}};
    case Fill::PresetIndex:
        return Name{row->key, preset(p[1] + 1), {}};
    }
    return std::nullopt;
}

Name unitUpload() {
    return Name{"SID_CHANGE_UNIT_UPLOAD", {}, {}};
}

Name presetFile(const QString& fileName) {
    return Name{"SID_CHANGE_PRESET_FILE", fileName, {}};
}

Name unitFileDownload(const QString& fileName) {
    return Name{"SID_CHANGE_UNIT_FILE_DOWNLOAD", fileName, {}};
}

Name linkSelection() {
    return Name{"SID_CHANGE_LINK_SELECTION", {}, {}};
}

} // namespace ChangeNames
