/*
 * Holds the editor's copy of one preset image and keeps it in step with the processor. Getters
 * read 16-bit words and records at Preset offsets of image_. Setters write the edited channel and,
 * for most settings, every channel of its link group on the same side, then hand a frame to the
 * CommandSink unless a bulk update is on. An Edit scope gathers the replaceable frames that pass
 * through send and sends them as one edit when the outermost scope ends. Parameter and preset
 * packets from the processor fill a shared buffer, which is copied into the image or a slot when
 * the last packet arrives.
 */
#include "device/LUnitControl.h"
#include "device/ChannelLayout.h"
#include "device/LinkGroups.h"

#include "device/McsCommands.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

// ResetPresetNames writes this into both preset lists.
constexpr char DefaultPresetName[] = "Default Preset";
constexpr int PresetNameSize = Preset::NameSize;

using ChannelLayout::isBand;
using ChannelLayout::isChannel;
using ChannelLayout::isInput;
using ChannelLayout::isOutput;
using ChannelLayout::sideBit;
using ChannelLayout::sideMask;

// A zero-filled image that GetChannelName and GetSlotImage return for a bad index, so their
// callers still get readable bytes.
const PresetImage& emptyImage() {
    static const PresetImage empty{};
    return empty;
}

} // namespace

// The image starts as the factory preset; sink_ is held by reference and must outlive the model.
LUnitControl::LUnitControl(CommandSink& sink) : sink_(sink) {
    LoadDefaults();
}

void LUnitControl::LoadDefaults() {
    image_ = FactoryPresetBlock();
}

// ---- getters -------------------------------------------------------------------------

std::uint16_t LUnitControl::GetGain(int ch) const {
    // Each getter returns 0, false or an empty record for an index outside its range instead of
    // reading the image.
    return isChannel(ch) ? ReadWord(image_.data(), Preset::GainOffset(ch)) : 0;
}

std::uint16_t LUnitControl::GetDelay(int ch) const {
    return isChannel(ch) ? ReadWord(image_.data(), Preset::DelayOffset(ch)) : 0;
}

bool LUnitControl::GetPolarity(int ch) const {
    return isChannel(ch) && ReadWord(image_.data(), Preset::PolarityOffset(ch)) != 0;
}

bool LUnitControl::IsMuted(int ch) const {
    // Reads bit sideBit(ch) of the mute word: Out2 is channel 3 and side bit 1, so it reads bit 1.
    return isChannel(ch) &&
           (ReadWord(image_.data(), Preset::MuteMaskOffset(ch)) >> sideBit(ch) & 1) != 0;
}

PeqBandRecord LUnitControl::GetPeqBand(int ch, int band) const {
    return isBand(ch, band) ? ReadBand(image_.data() + Preset::BandOffset(ch, band))
                            : PeqBandRecord{};
}

PeqBandRecord LUnitControl::GetDefaultPeqBand(int ch, int band) const {
    // Reads the factory block instead of image_, so a band can be reset to its factory value
    // whatever the preset holds.
    return isBand(ch, band) ? ReadBand(FactoryPresetBlock().data() + Preset::BandOffset(ch, band))
                            : PeqBandRecord{};
}

bool LUnitControl::IsPeqBandBypassed(int ch, int band) const {
    // The channel's bypass word holds one bit per band: band 2 is bit 2.
    return isBand(ch, band) &&
           (ReadWord(image_.data(), Preset::BandBypassOffset(ch)) >> band & 1) != 0;
}

CrossoverRecord LUnitControl::GetCrossover(int ch) const {
    return isChannel(ch) ? ReadCrossover(image_.data() + Preset::CrossoverOffset(ch))
                         : CrossoverRecord{};
}

CompressorRecord LUnitControl::GetCompressor(int output) const {
    return isOutput(output) ? ReadCompressor(image_.data() + Preset::CompressorOffset(output))
                            : CompressorRecord{};
}

GateRecord LUnitControl::GetGate(int input) const {
    return isInput(input) ? ReadGate(image_.data() + Preset::GateOffset(input)) : GateRecord{};
}

std::uint16_t LUnitControl::GetLinkMask(int ch) const {
    return isChannel(ch) ? ReadWord(image_.data(), Preset::LinkMaskOffset(ch)) : 0;
}

std::uint16_t LUnitControl::GetMatrix(int output) const {
    return isOutput(output) ? ReadWord(image_.data(), Preset::MatrixOffset(output)) : 0;
}

std::uint16_t LUnitControl::GetEqBypassMask(int ch) const {
    return isChannel(ch) ? ReadWord(image_.data(), Preset::EqBypassOffset(ch)) : 0;
}

std::uint16_t LUnitControl::GetTestMode() const {
    // Test mode and sine index are image-wide words, not per channel.
    return ReadWord(image_.data(), Preset::TestMode);
}

std::uint16_t LUnitControl::GetSineIndex() const {
    return ReadWord(image_.data(), Preset::SineIndex);
}

const std::uint8_t* LUnitControl::GetChannelName(int ch) const {
    return isChannel(ch) ? image_.data() + Preset::ChannelOffset(ch) : emptyImage().data();
}

const std::uint8_t* LUnitControl::GetPresetName() const {
    return image_.data() + Preset::NameOffset;
}

bool LUnitControl::IsPresetUsed(int index) const {
    // index counts from 0 here, while the slot getters take n from 1.
    return index >= 0 && index < PresetCount && used_[index] != 0;
}

int LUnitControl::GetLinkGroup(int ch) const {
    // The lambda reads link masks from image_ at call time, so groups follow the latest
    // SetLinkMask or received packet.
    return LinkGroups::GetLinkGroup([this](int c) { return int(GetLinkMask(c)); }, ch);
}

std::vector<int> LUnitControl::LinkedChannels(int ch) const {
    return LinkGroups::linkedChannels([this](int c) { return int(GetLinkMask(c)); }, ch);
}

std::uint8_t LUnitControl::GetSlotNumber(int n) const {
    // n counts from 1, so slot 1 is slotNumbers_[0]; any other n gives 0.
    return n >= 1 && n <= PresetCount ? slotNumbers_[n - 1] : 0;
}

const PresetImage& LUnitControl::GetSlotImage(int n) const {
    return n >= 1 && n <= PresetCount ? slots_[n - 1] : emptyImage();
}

// ---- linked storing ------------------------------------------------------------------

int LUnitControl::storeMask(int ch) const {
    // The channel itself plus its group, cut to its side: for Out2 (bit 1) with a group of 0x05
    // the mask is 0x07, so Out1, Out2 and Out3 are written.
    return (GetLinkGroup(ch) | 1 << sideBit(ch)) & sideMask(ch);
}

int LUnitControl::delayStoreMask(int ch) const {
    // The delay windows mirror a row onto its group only when the group holds the row; with
    // masks that give a channel no group they move that row alone, and the model must not
    // hold a delay for outputs whose sliders stayed where they were.
    const int own = 1 << sideBit(ch);
    const int group = GetLinkGroup(ch);
    // For Out2 (own 0x02), a group of 0x05 gives 0x02 alone, while a group of 0x07 gives all of
    // 0x07.
    return ((group & own) ? group : own) & sideMask(ch);
}

// Calls f with the channel of each set bit, counting from the side's first channel; bits past the
// side's size are ignored, so 0x05 on an output visits channels 2 and 4.
template <typename F> void LUnitControl::forEachInMask(int ch, int mask, F&& f) {
    const int first = ChannelLayout::sideStart(ch);
    for (int j = 0; j < ChannelLayout::sideSize(ch); ++j)
        if (mask >> j & 1) f(first + j);
}

// Changes one bit of a 16-bit image word and keeps the others.
void LUnitControl::setBit(int offset, int bit, bool on) {
    std::uint16_t w = ReadWord(image_.data(), offset);
    w = on ? std::uint16_t(w | 1u << bit) : std::uint16_t(w & ~(1u << bit));
    WriteWord(image_.data(), offset, w);
}

void LUnitControl::send(const LCmd& frame, int queueFlag, EditedChannel edited) {
    // Nothing leaves during a bulk update; the caller has already written the image.
    if (sink_.IsBulkUpdate()) return;
    // Inside an Edit only replaceable frames are held back, and AlwaysQueue frames go out at once;
    // the first held frame decides the edit's EditedChannel.
    if (editDepth_ > 0 && queueFlag == Send::ReplaceWaiting) {
        if (editFrames_.empty()) editedChannel_ = edited;
        editFrames_.push_back(frame);
        return;
    }
    sink_.SendCommand(frame, queueFlag, Send::WireFrame);
}

// Edits nest, and only the outermost destructor sends.
LUnitControl::Edit::Edit(LUnitControl& model) : model_(model) {
    ++model_.editDepth_;
}

LUnitControl::Edit::~Edit() {
    if (--model_.editDepth_ > 0) return;
    // editFrames_ is emptied before the sink is called, so the list is already clear while the
    // sink runs.
    const std::vector<LCmd> frames = std::exchange(model_.editFrames_, {});
    // One frame goes as a plain replaceable command and two or more as one SendEdit with the first
    // frame's EditedChannel; an empty edit sends nothing.
    if (frames.size() == 1)
        model_.sink_.SendCommand(frames.front(), Send::ReplaceWaiting, Send::WireFrame);
    else if (frames.size() > 1)
        model_.sink_.SendEdit(frames, Send::WireFrame, model_.editedChannel_);
}

template <typename FrameFor> void LUnitControl::sendToOwnMasks(int ch, FrameFor&& frameFor) {
    // Unlike send, this path does not join an open Edit: it hands its frames straight to the sink.
    if (sink_.IsBulkUpdate()) return;
    const std::optional<int> leader =
        LinkGroups::leaderOf([this](int c) { return int(GetLinkMask(c)); }, ch);
    // A channel with no leader sends only its own frame.
    if (!leader) {
        sink_.SendCommand(frameFor(std::uint8_t(ch)), Send::ReplaceWaiting, Send::WireFrame);
        return;
    }
    // The follower's own frame comes first and its leader's second; Follower tells the sink that
    // the first frame makes no change on the processor.
    const LCmd edit[] = {frameFor(std::uint8_t(ch)), frameFor(std::uint8_t(*leader))};
    sink_.SendEdit(edit, Send::WireFrame, EditedChannel::Follower);
}

// ---- setters that send ---------------------------------------------------------------

void LUnitControl::SetCompressor(int output, const CompressorRecord& r) {
    if (!isOutput(output)) return;
    // The image is written for every channel in the store mask, but only one frame, addressed to
    // the edited output, is sent.
    forEachInMask(output, storeMask(output),
                  [&](int j) { WriteCompressor(image_.data() + Preset::CompressorOffset(j), r); });
    send(CM_MCS_COMP(id(), std::uint8_t(output), r), Send::ReplaceWaiting);
}

void LUnitControl::SetGate(int input, const GateRecord& r) {
    if (!isInput(input)) return;
    forEachInMask(input, storeMask(input),
                  [&](int j) { WriteGate(image_.data() + Preset::GateOffset(j), r); });
    send(CM_MCS_GATE(id(), std::uint8_t(input), r), Send::ReplaceWaiting);
}

void LUnitControl::SetPeqBand(int ch, int band, const PeqBandRecord& r, int bypass) {
    if (!isBand(ch, band)) return;
    forEachInMask(ch, storeMask(ch), [&](int j) {
        WriteBand(image_.data() + Preset::BandOffset(j, band), r);
        // Each channel in the mask gets both the band and its bypass bit, so the whole group
        // matches.
        setBit(Preset::BandBypassOffset(j), band, bypass != 0);
    });
    send(CM_MCS_PEQ(id(), std::uint8_t(ch), std::uint8_t(band), r, std::uint8_t(bypass)),
         Send::ReplaceWaiting);
}

void LUnitControl::SetHighPass(int ch, const CrossoverRecord& r) {
    if (!isChannel(ch)) return;
    forEachInMask(ch, storeMask(ch), [&](int j) {
        std::uint8_t* p = image_.data() + Preset::CrossoverOffset(j);
        // Only the high-pass fields are replaced, so each channel in the group keeps its own
        // low-pass frequency and type.
        CrossoverRecord x = ReadCrossover(p);
        x.hpFreq = r.hpFreq;
        x.hpType = r.hpType;
        WriteCrossover(p, x);
    });
    send(CM_MCS_HIGH_PASS(id(), std::uint8_t(ch), r.hpFreq, r.hpType), Send::ReplaceWaiting);
}

void LUnitControl::SetLowPass(int ch, const CrossoverRecord& r) {
    if (!isChannel(ch)) return;
    forEachInMask(ch, storeMask(ch), [&](int j) {
        std::uint8_t* p = image_.data() + Preset::CrossoverOffset(j);
        // Only the low-pass fields are replaced, so each channel keeps its own high-pass settings.
        CrossoverRecord x = ReadCrossover(p);
        x.lpFreq = r.lpFreq;
        x.lpType = r.lpType;
        WriteCrossover(p, x);
    });
    send(CM_MCS_LOW_PASS(id(), std::uint8_t(ch), r.lpFreq, r.lpType), Send::ReplaceWaiting);
}

void LUnitControl::SetPolarity(int ch, std::uint8_t flag) {
    if (!isChannel(ch)) return;
    forEachInMask(ch, storeMask(ch),
                  [&](int j) { WriteWord(image_.data(), Preset::PolarityOffset(j), flag); });
    // Polarity, gain and mute go through sendToOwnMasks, so a follower's edit also reaches its
    // leader.
    sendToOwnMasks(ch, [&](std::uint8_t c) { return CM_MCS_POLARITY(id(), c, flag); });
}

void LUnitControl::SetGain(int ch, std::uint16_t gain) {
    if (!isChannel(ch)) return;
    forEachInMask(ch, storeMask(ch),
                  [&](int j) { WriteWord(image_.data(), Preset::GainOffset(j), gain); });
    sendToOwnMasks(ch, [&](std::uint8_t c) { return CM_MCS_GAIN(id(), c, gain); });
}

void LUnitControl::SetDelay(int ch, std::uint16_t delay) {
    if (!isChannel(ch)) return;
    // delayStoreMask writes a row that lies outside its own group by itself.
    forEachInMask(ch, delayStoreMask(ch),
                  [&](int j) { WriteWord(image_.data(), Preset::DelayOffset(j), delay); });
    // The first delay of an edit is the moved row's: a follower's own frame changes nothing.
    const bool follower =
        LinkGroups::leaderOf([this](int c) { return int(GetLinkMask(c)); }, ch).has_value();
    // Inside an Edit, the delay frames are gathered into one SendEdit; outside one, send passes
    // the frame on with no EditedChannel.
    send(CM_MCS_DELAY(id(), std::uint8_t(ch), delay), Send::ReplaceWaiting,
         follower ? EditedChannel::Follower : EditedChannel::Own);
}

void LUnitControl::SetMute(int ch, std::uint8_t flag) {
    if (!isChannel(ch)) return;
    // Sets or clears each channel's own bit in its side's mute word.
    forEachInMask(ch, storeMask(ch),
                  [&](int j) { setBit(Preset::MuteMaskOffset(j), sideBit(j), flag != 0); });
    sendToOwnMasks(ch, [&](std::uint8_t c) { return CM_MCS_MUTE(id(), c, flag); });
}

void LUnitControl::SetMatrix(int output, std::uint16_t mask) {
    if (!isOutput(output)) return;
    // The matrix belongs to this output alone, so no group write is made; the frame carries the
    // mask's low byte.
    WriteWord(image_.data(), Preset::MatrixOffset(output), mask);
    send(CM_MCS_MATRIX(id(), std::uint8_t(output), std::uint8_t(mask)), Send::ReplaceWaiting);
}

void LUnitControl::SetLinkMask(int ch, std::uint16_t mask) {
    if (!isChannel(ch)) return;
    // Only the edited channel's mask is stored; AlwaysQueue keeps every mask frame in the queue in
    // order and skips any open Edit.
    WriteWord(image_.data(), Preset::LinkMaskOffset(ch), mask);
    send(CM_MCS_CMD(id(), Mcs::MCS_LINK_MASK, std::uint8_t(ch), std::uint8_t(mask & 0xFF)),
         Send::AlwaysQueue);
}

void LUnitControl::SetChannelName(int ch, std::span<const std::uint8_t> name) {
    if (!isChannel(ch)) return;
    std::uint8_t* p = image_.data() + Preset::ChannelOffset(ch);
    const std::size_t n = std::min<std::size_t>(name.size(), Preset::ChannelNameSize);
    // The field is zeroed first, so a shorter name leaves no tail of the old one; a longer name is
    // cut to ChannelNameSize. The frame is built from the stored field.
    std::fill_n(p, Preset::ChannelNameSize, 0);
    std::copy_n(name.begin(), n, p);
    send(CM_MCS_CHANNEL_NAME(id(), std::uint8_t(ch), p), Send::AlwaysQueue);
}

// ---- store only ----------------------------------------------------------------------

void LUnitControl::SetPeqBandBypass(int ch, int band, int flag) {
    // The store-only setters change image_ and send nothing.
    if (!isBand(ch, band)) return;
    setBit(Preset::BandBypassOffset(ch), band, flag != 0);
}

void LUnitControl::SetEqBypassMask(int ch, std::uint16_t mask) {
    if (!isChannel(ch)) return;
    WriteWord(image_.data(), Preset::EqBypassOffset(ch), mask);
}

void LUnitControl::SetTestMode(std::uint16_t mode) {
    WriteWord(image_.data(), Preset::TestMode, mode);
}

void LUnitControl::SetSineIndex(std::uint16_t index) {
    WriteWord(image_.data(), Preset::SineIndex, index);
}

void LUnitControl::SetPresetName(std::span<const std::uint8_t> name) {
    std::uint8_t* p = image_.data() + Preset::NameOffset;
    const std::size_t n = std::min<std::size_t>(name.size(), PresetNameSize);
    // Padded with spaces, whereas channel names are padded with zeros.
    std::fill_n(p, PresetNameSize, ' ');
    std::copy_n(name.begin(), n, p);
}

void LUnitControl::SetPresetUsed(int index) {
    if (index >= 0 && index < PresetCount) used_[index] = 1;
}

void LUnitControl::SetPresetUsedFlags(std::span<const std::uint8_t> payload) {
    // A short reply leaves the presets it does not mention empty.
    for (int i = 0; i < PresetCount; ++i)
        used_[i] = std::size_t(i) < payload.size() && payload[i] == 0xFF ? 1 : 0;
}

void LUnitControl::SetDeviceInfo(std::span<const std::uint8_t> payload) {
    // A short block keeps the rest of the previous one; extra bytes are not ours.
    std::copy_n(payload.begin(), std::min<std::size_t>(payload.size(), deviceInfo_.size()),
                deviceInfo_.begin());
}

// ---- packets -------------------------------------------------------------------------

void LUnitControl::storePacket(std::span<const std::uint8_t> payload, int& k) {
    // k stays -1 for an empty payload or a packet number past LastParameterPacket; otherwise
    // packet k lands at k * PacketSize in packets_.
    k = -1;
    if (payload.empty() || payload[0] > LastParameterPacket) return;
    k = payload[0];
    // A short packet leaves the rest of its part of packets_ as it was.
    const std::size_t n = std::min<std::size_t>(payload.size() - 1, PacketSize);
    std::copy_n(payload.begin() + 1, n, packets_.begin() + std::size_t(PacketSize) * k);
}

void LUnitControl::ReceiveParameterPacket(std::span<const std::uint8_t> payload) {
    int k = -1;
    storePacket(payload, k);
    // Only the last packet triggers the copy, which takes packets_ as it stands, earlier packets
    // included.
    if (k < LastParameterPacket) return;
    // Bytes 0 and 1 of image_ are kept; the rest of the preset comes from the packets.
    std::copy(packets_.begin() + 2, packets_.begin() + Preset::Size, image_.begin() + 2);
}

void LUnitControl::ReceivePresetPacket(int n, std::span<const std::uint8_t> payload) {
    // n counts slots from 1.
    if (n < 1 || n > PresetCount) return;
    int k = -1;
    storePacket(payload, k);
    // Preset packets share packets_ with parameter packets; the slot takes all Preset::Size bytes
    // once the last preset packet arrives.
    if (k < LastPresetPacket) return;
    slotNumbers_[n - 1] = std::uint8_t(n);
    std::copy_n(packets_.begin(), Preset::Size, slots_[n - 1].begin());
}

void LUnitControl::CopyChannel(int src, int dst) {
    // Copies only within one side, because input and output records differ.
    if (!isChannel(src) || !isChannel(dst) || isInput(src) != isInput(dst)) return;
    std::uint8_t* p = image_.data();
    // The band bypass word is copied whole; mute and EQ bypass are per-side words, so only dst's
    // own bit is set from src's.
    WriteWord(p, Preset::BandBypassOffset(dst), ReadWord(p, Preset::BandBypassOffset(src)));
    setBit(Preset::MuteMaskOffset(dst), sideBit(dst), IsMuted(src));
    const bool eqBypassed = (GetEqBypassMask(src) >> sideBit(src) & 1) != 0;
    setBit(Preset::EqBypassOffset(dst), sideBit(dst), eqBypassed);
    // Inputs: gate, bands, crossover, gain, polarity, delay. Outputs: crossover, bands,
    // compressor, gain, polarity, delay. Name, matrix and LinkMask are the channel's own.
    const int from = isInput(src) ? Preset::In::Gate : Preset::Out::Crossover;
    const int to = isInput(src) ? Preset::In::LinkMask : Preset::Out::LinkMask;
    // memmove also covers src == dst, where the two ranges are the same.
    std::memmove(p + Preset::ChannelOffset(dst) + from, p + Preset::ChannelOffset(src) + from,
                 to - from);
}

// ---- preset lists --------------------------------------------------------------------

void LUnitControl::ResetPresetNames() {
    // With no list view nothing happens; the recall list is numbered from 1, the store list from
    // 0.
    if (!listView_) return;
    for (int i = 1; i <= PresetCount; ++i)
        listView_->SetRecallName(i, DefaultPresetName);
    for (int i = 0; i < PresetCount; ++i)
        listView_->SetStoreName(i, DefaultPresetName);
}

void LUnitControl::SetPresetListName(int i, std::span<const std::uint8_t> payload) {
    if (i < 1 || i > PresetCount) return;
    std::string text;
    // Payload byte 0 is skipped; up to PresetNameSize name bytes follow, and any NUL is shown as a
    // space.
    for (std::size_t j = 1; j <= std::size_t(PresetNameSize) && j < payload.size(); ++j)
        text.push_back(payload[j] == 0 ? ' ' : char(payload[j]));
    if (!listView_) return;
    listView_->SetRecallName(i, text);
    // The store list counts from 0, so preset i is row i - 1 there.
    listView_->SetStoreName(i - 1, text);
}
