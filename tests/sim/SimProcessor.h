#pragma once
#include "device/Bstm.h"
#include "device/ChannelLayout.h"
#include "device/PresetBlock.h"
#include "tests/sim/SimFaults.h"
#include "tests/sim/SimImageEdits.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <vector>

// One request frame as the simulated processor received it.
struct SimLogEntry {
    std::uint8_t unitId = 0; // byte 3 of the frame
    std::uint8_t code = 0;
    BSTM payload;
    bool checksumOk = true;
    bool forUs = true;       // unit id matched; other frames get no answer
    bool rejected = false;   // unknown code, short payload or index out of range: no answer
    bool answerLost = false; // answered, and the faults lost the answer
    std::chrono::steady_clock::time_point at{}; // when it arrived
};

// Bytes the processor writes in answer to one request: a reply frame, with any garbage
// the faults put in front of it, to be written delayMs after the request arrived.
struct SimOutput {
    BSTM bytes;
    int delayMs = 0;
};

struct SimCounters {
    int framesReceived = 0; // every whole frame, whatever its unit id
    int framesIgnored = 0;  // addressed to another unit id
    int framesRejected = 0; // for us, but unknown or malformed
    int badChecksums = 0;   // accepted all the same
    int repliesSent = 0;    // handed to a transport (a duplicate counts once)
    int repliesDropped = 0; // swallowed by a fault
};

// The levels a level request reports.
struct SimLevels {
    std::array<std::int8_t, ChannelLayout::Channels> dB{}; // InA, InB, Out1..Out6
    std::uint8_t limitMask = 0;                            // bit k: Out k+1 is limiting
};

// A ZX417 processor without its audio: the current parameter image (factory values at
// start), 30 stored presets, the information block in its EEPROM, the panel lock and
// levels that move slowly while they are polled. It takes whole request frames and gives
// the reply frames the processor sends, with the faults of SimFaults applied.
//
// Requests whose unit id (byte 3) is not its own are ignored. Unknown codes and malformed
// requests (payload too short, channel, block, preset or index out of range) get no reply
// and change nothing; they are logged as rejected, so a test can see that the editor sent
// something the processor cannot take. Disconnect, reset and setting the lock get no reply
// either, as on the real unit.
//
// Thread-safe: every member function takes mutex_, so transports on their own threads and
// a test inspecting the state may share one processor.
class SimProcessor {
public:
    static constexpr std::uint8_t DefaultUnitId = 1;
    static constexpr int PresetSlots = 30;
    static constexpr int BlockSize = 50;       // image bytes per parameter or preset block
    static constexpr int ParameterBlocks = 13; // blocks 0..12 cover bytes 0..609
    static constexpr int PresetBlocks = 12;    // blocks 0..11 cover bytes 0..599
    static constexpr int DeviceInfoSize = 19;  // information block at EEPROM address 0
    static constexpr int EepromSize = 256;     // bytes
    static constexpr int PasswordSize = 4;
    static constexpr int LockStatusSize = 6;             // reply 44: byte 5 = lock flag
    static constexpr std::size_t MaxLogEntries = 100000; // oldest entries are dropped beyond this
    static constexpr const char* IdentifyText = "ZX417 V010";
    static constexpr const char* DefaultPassword = "3719";

    explicit SimProcessor(std::uint8_t unitId = DefaultUnitId);

    // Handles one whole request frame (as a SimFrameSplitter delivers it) and returns the
    // bytes to write, in order; empty when nothing is answered.
    std::vector<SimOutput> handleFrame(std::span<const std::uint8_t> frame);

    // A reply frame as the processor sends it: 10 02 unit 00 LEN code payload 10 03 xor.
    static BSTM buildReply(std::uint8_t unitId, std::uint8_t code, const BSTM& payload);

    void setUnitId(std::uint8_t id);
    std::uint8_t unitId() const;

    // Replaces the faults; the count for SimFaults::dropNth and the seeded choices start again.
    void setFaults(const SimFaults& faults);
    SimFaults faults() const;
    // How many times setFaults was called: a connection counts SimFaults::closeAfterFrames
    // again when it changes.
    int faultsVersion() const;

    // Where a channel copy goes: into the destination's link group (the default) or into the
    // destination alone.
    void setCopyRule(SimImageEdits::CopyRule rule);

    PresetImage currentImage() const;
    void setCurrentImage(const PresetImage& image);
    int currentPreset() const; // 0 = F00, n = Un
    // Stored preset n (1..30); n out of range gives the factory image / false.
    PresetImage presetImage(int n) const;
    bool isPresetUsed(int n) const;
    // Stores image as preset n (1..30); used also sets its marker byte 0 to 0xFF.
    void setPreset(int n, const PresetImage& image, bool used);
    std::array<std::uint8_t, DeviceInfoSize> deviceInfo() const;

    bool isLocked() const;
    std::string password() const;
    // Locks or unlocks the panel; the password is cut or NUL-padded to 4 bytes.
    void setLock(bool locked, const std::string& password);

    // Fixes the levels that the next level requests report; they stop moving.
    void setLevels(const SimLevels& levels);
    // What the next level request would report.
    SimLevels levels() const;

    std::vector<SimLogEntry> log() const;
    void clearLog();
    // Requests with this code addressed to this unit, since the log was last cleared.
    int requestCount(std::uint8_t code) const;
    SimCounters counters() const;

private:
    struct Slot {
        PresetImage image{};
        bool used = false;
    };
    // A reply before faults: code and payload.
    struct Reply {
        std::uint8_t code = 0;
        BSTM payload;
    };

    // The processor's answer to one request for this unit; false when it answers nothing.
    // handled is set false for unknown or malformed requests.
    bool respond(std::uint8_t code, const BSTM& p, Reply& out, bool& handled);
    bool respondPresets(std::uint8_t code, const BSTM& p, Reply& out, bool& handled);
    bool respondEeprom(std::uint8_t code, const BSTM& p, Reply& out, bool& handled);
    std::vector<SimOutput> applyFaults(std::uint8_t requestCode, const Reply& reply);
    int jitterMs();           // a seeded 0..delayJitterMs
    bool chance(int percent); // seeded: true with this chance in 100
    SimLevels levelsAt(std::uint32_t step) const;
    void recall(const PresetImage& from);

    mutable std::mutex mutex_; // guards every member below
    std::uint8_t unitId_;
    SimFaults faults_;
    SimImageEdits::CopyRule copyRule_ = SimImageEdits::CopyRule::IntoGroup;
    int faultsVersion_ = 0;
    std::mt19937 random_; // the seeded choices; seeded by setFaults
    int repliesSinceFaults_ = 0;
    int strayTriggersSeen_ = 0;   // requests of the stray's trigger code since setFaults
    int copyTriggersSeen_ = 0;    // requests of the stray copy's trigger code since setFaults
    bool loseNextReply_ = false;  // the stray copy went out: the next reply is lost
    int lateTriggersSeen_ = 0;    // requests of the late answer's code since setFaults
    int foreignTriggersSeen_ = 0; // requests of the foreign answer's code since setFaults
    PresetImage current_;
    std::array<Slot, PresetSlots> slots_{};
    int currentPreset_ = 0;
    int selectedPreset_ = 1; // stored preset read by MCS_READ_PRESET_BLOCK
    std::array<std::uint16_t, PresetSlots>
        downloadBlocks_{}; // bit b: block b received since the start
    std::array<std::uint8_t, EepromSize> eeprom_{};
    bool locked_ = false;
    std::array<std::uint8_t, PasswordSize> password_{};
    bool levelsPinned_ = false;
    SimLevels pinnedLevels_;
    std::uint32_t levelStep_ = 0; // advanced by each level request
    std::deque<SimLogEntry> log_;
    SimCounters counters_;
};
