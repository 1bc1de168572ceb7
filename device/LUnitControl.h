#pragma once
#include "device/Bstm.h"
#include "device/CommandSink.h"
#include "device/PresetBlock.h"
#include "device/PresetFile.h"
#include "device/PresetListView.h"
#include "device/Records.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The editor's copy of the processor's settings: the current image, the stored presets read
// back from the processor, their used flags and the information block. Setters store into
// the model (into the channel's link group where the parameter is linked) and then, unless
// the sink is in bulk update, send one frame naming the edited channel.
//
// Link groups: a group is held by its lowest channel, whose LinkMask has its own bit and
// every member's; a member's mask lacks its own bit. GetLinkGroup finds the group of any
// channel; every linked setter stores into that group and always into the edited channel
// itself, so what the strips and editors of the group show is what the model holds.
//
// SetGain, SetPolarity and SetMute on a member send its frame and then the same value for its
// leader, as one edit (why: sendToOwnMasks). The output delay window moves the leader's
// slider itself, which sends the leader's delay; the delays of one move of a linked row go out
// as one edit too (Edit).
//
// Bytes from the processor (packets, slot numbers, payload lengths) are clamped or dropped
// where they are used; no packet writes past the reassembly buffer.
class LUnitControl {
public:
    static constexpr int PresetCount = 30; // user presets U01..U30
    static constexpr int PacketSize = 50;  // data bytes per parameter or preset packet
    static constexpr int PacketCount = 13; // packets 0..12 of a parameter dump
    static constexpr int LastParameterPacket = 12;
    static constexpr int LastPresetPacket = 11; // a stored preset comes in packets 0..11

    explicit LUnitControl(CommandSink& sink);
    LUnitControl(const LUnitControl&) = delete;
    LUnitControl& operator=(const LUnitControl&) = delete;

    // Current image := the factory image.
    void LoadDefaults();
    // Where ResetPresetNames and SetPresetListName write; null (the default) writes nowhere.
    void SetPresetListView(PresetListView* view) { listView_ = view; }

    // ---- getters (ch 0..7; outputs-only and inputs-only calls get channels of that side) ----
    std::uint16_t GetGain(int ch) const;
    std::uint16_t GetDelay(int ch) const;
    bool GetPolarity(int ch) const;
    bool IsMuted(int ch) const;
    PeqBandRecord GetPeqBand(int ch, int band) const;
    PeqBandRecord GetDefaultPeqBand(int ch, int band) const;
    bool IsPeqBandBypassed(int ch, int band) const;
    CrossoverRecord GetCrossover(int ch) const;
    CompressorRecord GetCompressor(int output) const;
    GateRecord GetGate(int input) const;
    std::uint16_t GetLinkMask(int ch) const;
    std::uint16_t GetMatrix(int output) const;
    std::uint16_t GetEqBypassMask(int ch) const;
    std::uint16_t GetTestMode() const;
    std::uint16_t GetSineIndex() const;
    const std::uint8_t* GetChannelName(int ch) const; // 8 bytes, NUL-padded
    const std::uint8_t* GetPresetName() const;        // 14 bytes, blank-padded
    bool IsPresetUsed(int index) const;               // index 0..29

    // The link group of ch: its own mask when that holds ch's bit, else the first lower
    // mask of the side that does, else the last mask examined (ch's own for the first
    // channel of a side).
    int GetLinkGroup(int ch) const;
    // The channels of ch's link group in ascending order, ch included.
    std::vector<int> LinkedChannels(int ch) const;

    const PresetImage& GetImage() const { return image_; }
    const DeviceInfoBlock& GetDeviceInfo() const { return deviceInfo_; }
    // Stored preset n (1..30) as read from the processor: its number byte and 610-byte image.
    std::uint8_t GetSlotNumber(int n) const;
    const PresetImage& GetSlotImage(int n) const;

    // While one lives, the frames the setters send with queue flag 0 are kept and then handed
    // to the sink together, as one edit (CommandSink::SendEdit), which a like edit replaces
    // while it waits: a linked row's delay dragged over a slow link keeps one delay per member
    // waiting, not one per member and step. Nested ones belong to the outermost; one frame
    // goes out as the setter alone would send it.
    class Edit {
    public:
        explicit Edit(LUnitControl& model);
        ~Edit();
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;

    private:
        LUnitControl& model_;
    };

    // ---- setters that send a frame (stored first; nothing sent in bulk update) ----
    void SetCompressor(int output, const CompressorRecord& r);
    void SetGate(int input, const GateRecord& r);
    void SetPeqBand(int ch, int band, const PeqBandRecord& r, int bypass);
    void SetHighPass(int ch, const CrossoverRecord& r);
    void SetLowPass(int ch, const CrossoverRecord& r);
    void SetPolarity(int ch, std::uint8_t flag);
    void SetGain(int ch, std::uint16_t gain);
    void SetDelay(int ch, std::uint16_t delay);
    void SetMute(int ch, std::uint8_t flag);
    void SetMatrix(int output, std::uint16_t mask);
    void SetLinkMask(int ch, std::uint16_t mask);
    // Up to 8 bytes; a shorter name is NUL-padded.
    void SetChannelName(int ch, std::span<const std::uint8_t> name);

    // ---- store only: no frame, bulk update not consulted ----
    void SetPeqBandBypass(int ch, int band, int flag);
    void SetEqBypassMask(int ch, std::uint16_t mask);
    void SetTestMode(std::uint16_t mode);
    void SetSineIndex(std::uint16_t index);
    // The first 14 bytes; a shorter name is blank-padded.
    void SetPresetName(std::span<const std::uint8_t> name);
    void SetPresetUsed(int index);
    void SetPresetUsedFlags(std::span<const std::uint8_t> payload); // reply 34
    void SetDeviceInfo(std::span<const std::uint8_t> payload);      // reply 25

    // Reply 36: byte 0 packet number k (0..12), bytes 1..50 image bytes 50k..50k+49. The
    // last packet moves bytes 2..609 into the current image; bytes 0 and 1 stay.
    void ReceiveParameterPacket(std::span<const std::uint8_t> payload);
    // Reply 40 while stored preset n (1..30) is read; the last packet (11) fills slot n.
    void ReceivePresetPacket(int n, std::span<const std::uint8_t> payload);
    // Copies src's settings into dst (same side) in the model only; name, matrix and
    // LinkMask of dst stay.
    void CopyChannel(int src, int dst);

    // ---- preset lists of the store and recall dialogs ----
    void ResetPresetNames();
    // i = payload byte 0 + 1 (1..30); payload of reply 41.
    void SetPresetListName(int i, std::span<const std::uint8_t> payload);

    // ---- files (LUnitControl_Files.cpp) ----
    // The tag and image bytes 2..599: a preset file without its CR LF (614 bytes).
    BSTM SerializePreset() const;
    // Stores a preset-file body (file bytes 16..613) into the current image and sends, as
    // steps of the operation file (CommandSink::SendStep), bulk update or not, the file's link
    // masks that differ from the model's (what the processor holds) and then the file's 132
    // frames. A short body or one with codes out of range changes nothing and sends nothing.
    FileResult ApplyPresetStream(std::span<const std::uint8_t> body, const FrameChange& file);
    // Reads and checks the preset file at path, then ApplyPresetStream. A refused file
    // changes nothing and sends nothing.
    FileResult OpenPresetFile(const std::string& path, const FrameChange& file);
    // Writes SerializePreset + CR LF to PresetFileName(chosen).
    FileResult SavePresetFile(const std::string& chosen) const;
    // The whole-unit file: tag, information block, 30 records (18,395 bytes).
    BSTM BuildUnitFile() const;
    // Writes BuildUnitFile to UnitFileName(chosen).
    FileResult SaveUnitFile(const std::string& chosen) const;

private:
    // The channels a linked setter stores into: the link group plus ch itself, side bits only.
    int storeMask(int ch) const;
    // The channels SetDelay stores into: the link group when it holds ch, else ch alone.
    int delayStoreMask(int ch) const;
    template <typename F> void forEachInMask(int ch, int mask, F&& f);
    void storePacket(std::span<const std::uint8_t> payload, int& k);
    void setBit(int offset, int bit, bool on);
    // Sends unless in bulk update; edited says whose own frame it is, for the edit it may open.
    void send(const LCmd& frame, int queueFlag, EditedChannel edited = EditedChannel::Own);
    // The processor applies gain, polarity, mute and delay to the edited channel's own link
    // mask, which is 0 for a member: only a leader's own mask reaches its whole group. So this
    // sends frameFor(ch) unless in bulk update and, for a member, then frameFor(its leader)
    // (LinkGroups::leaderOf), the two as one edit.
    template <typename FrameFor> void sendToOwnMasks(int ch, FrameFor&& frameFor);
    std::uint8_t id() const { return sink_.GetDeviceId(); }

    CommandSink& sink_;
    int editDepth_ = 0;                                // Edit objects alive
    std::vector<LCmd> editFrames_;                     // what send kept for the outermost Edit
    EditedChannel editedChannel_ = EditedChannel::Own; // whose own frame its first is
    PresetListView* listView_ = nullptr;
    PresetImage image_{};
    std::array<std::uint8_t, PresetCount> used_{};
    DeviceInfoBlock deviceInfo_{};
    std::array<std::uint8_t, PacketCount * PacketSize> packets_{};
    std::array<std::uint8_t, PresetCount> slotNumbers_{};
    std::array<PresetImage, PresetCount> slots_{};
};
