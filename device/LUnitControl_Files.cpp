// The model's side of the preset and unit files: serialising the current image, applying
// an opened preset file to the model and the processor, and building the unit file.
#include "device/LUnitControl.h"

#include "device/ChannelLayout.h"
#include "device/McsCommands.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::uint8_t CrLf[2] = {0x0D, 0x0A};

} // namespace

BSTM LUnitControl::SerializePreset() const {
    BSTM out(PresetFileTag, PresetFileTag + PresetFileTagSize);
    out.insert(out.end(), image_.begin() + PresetFile::ImageOffset,
               image_.begin() + PresetFile::ImageOffset + PresetFile::BodySize);
    return out;
}

FileResult LUnitControl::ApplyPresetStream(std::span<const std::uint8_t> body,
                                           const FrameChange& file) {
    if (body.size() != std::size_t(PresetFile::BodySize))
        return {FileError::WrongSize,
                "a preset body is " + std::to_string(PresetFile::BodySize) +
                    " bytes, this one is " + std::to_string(body.size()),
                FileReason::None, std::size_t(PresetFile::BodySize), body.size()};
    // The link masks the processor holds: a mask frame carries the low byte.
    std::array<std::uint8_t, ChannelLayout::Channels> heldMasks{};
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        heldMasks[std::size_t(ch)] = std::uint8_t(GetLinkMask(ch) & 0xFF);
    std::copy(body.begin(), body.end(), image_.begin() + PresetFile::ImageOffset);

    // Every frame is appended, none replaced, so the processor receives the whole preset
    // even while bulk update is set; each is a step of the file.
    const auto sendAlways = [&](const LCmd& frame) { sink_.SendStep(frame, file); };
    const std::uint8_t unit = id();
    const std::uint8_t* p = image_.data();
    // The processor spreads each value over the groups of the masks it holds, and the
    // stream sends each mask after its channel's values: a file that links or splits other
    // channels first sets the masks that differ (a mask frame sets that channel's word
    // alone), so every value lands where the file puts it. Then the file's field order.
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        const std::uint8_t mask = std::uint8_t(GetLinkMask(ch) & 0xFF);
        if (mask != heldMasks[std::size_t(ch)])
            sendAlways(CM_MCS_CMD(unit, Mcs::MCS_LINK_MASK, std::uint8_t(ch), mask));
    }
    sendAlways(CM_MCS_PRESETNAME(unit, p + Preset::NameOffset));
    sendAlways(CM_MCS_PRESETNAME(unit, p + Preset::NameOffset));
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        const std::uint8_t c = std::uint8_t(ch);
        const CrossoverRecord x = GetCrossover(ch);
        sendAlways(CM_MCS_CHANNEL_NAME(unit, c, p + Preset::ChannelOffset(ch)));
        if (ChannelLayout::isInput(ch)) {
            sendAlways(CM_MCS_GATE(unit, c, GetGate(ch)));
            sendAlways(CM_MCS_HIGH_PASS(unit, c, x.hpFreq, x.hpType));
            sendAlways(CM_MCS_LOW_PASS(unit, c, x.lpFreq, x.lpType));
        } else {
            sendAlways(CM_MCS_MATRIX(unit, c, std::uint8_t(GetMatrix(ch))));
            sendAlways(CM_MCS_HIGH_PASS(unit, c, x.hpFreq, x.hpType));
            sendAlways(CM_MCS_LOW_PASS(unit, c, x.lpFreq, x.lpType));
            sendAlways(CM_MCS_COMP(unit, c, GetCompressor(ch)));
        }
        sendAlways(CM_MCS_GAIN(unit, c, GetGain(ch)));
        sendAlways(CM_MCS_POLARITY(unit, c, GetPolarity(ch) ? 1 : 0));
        sendAlways(CM_MCS_DELAY(unit, c, GetDelay(ch)));
        sendAlways(CM_MCS_CMD(unit, Mcs::MCS_LINK_MASK, c, std::uint8_t(GetLinkMask(ch) & 0xFF)));
    }
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        sendAlways(CM_MCS_MUTE(unit, std::uint8_t(ch), IsMuted(ch) ? 1 : 0));
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        for (int b = 0; b < ChannelLayout::bandCount(ch); ++b)
            sendAlways(CM_MCS_PEQ(unit, std::uint8_t(ch), std::uint8_t(b), GetPeqBand(ch, b),
                                  IsPeqBandBypassed(ch, b) ? 1 : 0));
    return {};
}

FileResult LUnitControl::OpenPresetFile(const std::string& path, const FrameChange& file) {
    PresetFileBody body;
    if (FileResult r = ReadPresetFile(path, body); !r.ok()) return r;
    return ApplyPresetStream(body, file);
}

FileResult LUnitControl::SavePresetFile(const std::string& chosen) const {
    BSTM content = SerializePreset();
    content.insert(content.end(), std::begin(CrLf), std::end(CrLf));
    return WriteFileBytes(PresetFileName(chosen), content);
}

BSTM LUnitControl::BuildUnitFile() const {
    BSTM out(PresetFileTag, PresetFileTag + PresetFileTagSize);
    out.reserve(UnitFile::Size);
    out.insert(out.end(), deviceInfo_.begin(), deviceInfo_.end());
    for (int n = 1; n <= PresetCount; ++n) {
        if (IsPresetUsed(n - 1)) {
            out.push_back(GetSlotNumber(n));
            const PresetImage& img = GetSlotImage(n);
            out.insert(out.end(), img.begin(), img.begin() + UnitFile::RecordImageBytes);
        } else {
            out.insert(out.end(), UnitFile::RecordImageBytes + 1, UnitFile::EmptyByte);
        }
        out.insert(out.end(), std::begin(CrLf), std::end(CrLf));
    }
    return out;
}

FileResult LUnitControl::SaveUnitFile(const std::string& chosen) const {
    return WriteFileBytes(UnitFileName(chosen), BuildUnitFile());
}
