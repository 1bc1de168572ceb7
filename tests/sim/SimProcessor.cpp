/*
 * Simulates the processor behind a whole-frame interface. handleFrame checks a request's framing
 * and logs it, then, under mutex_, asks respond for the answer. respond dispatches by code to
 * image edits, fixed replies, the preset store and the EEPROM. applyFaults then drops, delays,
 * duplicates, redirects or adds to that answer according to the current SimFaults. The state kept
 * between calls is the current image, the preset slots with their used flags, the download block
 * masks, EEPROM, lock, level step, log and counters. setFaults resets every fault counter and
 * reseeds the generator, so a fault schedule counts from that call.
 */
#include "tests/sim/SimProcessor.h"

#include "device/ChannelLayout.h"
#include "device/McsCodes.h"
#include "tests/sim/SimImageEdits.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::uint8_t StoredMarker = 0xFF; // image byte 0 of a stored preset in use
constexpr std::uint8_t FlagStored = 0xFF;   // reply 34, per preset
constexpr int TestSignalBytes = 4;          // words 600 and 602 survive a recall

// Levels: a triangle wave per channel between these, one step per level request.
constexpr int LevelFloorDb = -60;
// From the floor of -60 dB with a span of 60, levels run from -60 to 0 dB; at 2 dB per request,
// one full rise and fall takes 60 requests.
constexpr int LevelSpanDb = 60;
constexpr int LevelStepDb = 2;
constexpr int LevelChannelPhase = 9; // dB offset between neighbouring channels
constexpr int LimitAboveDb = -6;     // an output above this is limiting

// The made-up information block: unit id, model text, address 127.0.0.1, serial number.
constexpr std::uint8_t DeviceInfoTemplate[SimProcessor::DeviceInfoSize] = {
    1, 'Z', 'X', '4', '1', '7', ' ', 'V', '0', '1', '0', 127, 0, 0, 1, 0x20, 0x24, 0x04, 0x17};

} // namespace

// Every slot starts with the factory image but unused. Only the first DeviceInfoSize EEPROM bytes
// are filled; the rest stay zero.
SimProcessor::SimProcessor(std::uint8_t unitId) : unitId_(unitId), current_(FactoryPresetBlock()) {
    for (Slot& s : slots_)
        s.image = FactoryPresetBlock();
    std::memcpy(eeprom_.data(), DeviceInfoTemplate, DeviceInfoSize);
    // Byte 0 follows the constructor's unit id only; setUnitId later leaves it unchanged.
    eeprom_[0] = unitId;
    std::memcpy(password_.data(), DefaultPassword, PasswordSize);
}

BSTM SimProcessor::buildReply(std::uint8_t unitId, std::uint8_t code, const BSTM& payload) {
    BSTM out;
    // Reserves the exact frame size: the LEN-counted bytes (code plus payload) plus the fixed
    // overhead that handleFrame also checks.
    out.reserve(payload.size() + Mcs::FrameOverhead + 1);
    out.push_back(Mcs::DLE);
    out.push_back(Mcs::STX);
    // Reply frames carry the unit id at byte 2 and a zero at byte 3, whereas handleFrame reads a
    // request's unit id from byte 3.
    out.push_back(unitId);
    out.push_back(0x00);
    // LEN counts the code byte plus the payload; an empty payload gives LEN 1.
    out.push_back(std::uint8_t(payload.size() + 1));
    out.push_back(code);
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(Mcs::DLE);
    out.push_back(Mcs::ETX);
    // The checksum is the XOR of every byte before it, from DLE STX through DLE ETX.
    std::uint8_t sum = 0;
    for (std::uint8_t b : out)
        sum ^= b;
    out.push_back(sum);
    return out;
}

std::vector<SimOutput> SimProcessor::handleFrame(std::span<const std::uint8_t> frame) {
    const std::size_t m = frame.size();
    // A frame must start with DLE STX, have a nonzero LEN and be exactly LEN plus the overhead
    // long. It must end with DLE ETX followed by the checksum byte.
    const bool framed = m >= std::size_t(Mcs::FrameOverhead + 1) && frame[0] == Mcs::DLE &&
                        frame[1] == Mcs::STX && frame[Mcs::LenOffset] != 0 &&
                        m == std::size_t(frame[Mcs::LenOffset]) + Mcs::FrameOverhead &&
                        frame[m - 3] == Mcs::DLE && frame[m - 2] == Mcs::ETX;
    // Frames that fail this check are neither logged nor counted in framesReceived.
    if (!framed) return {};

    SimLogEntry entry;
    entry.at = std::chrono::steady_clock::now();
    entry.unitId = frame[3];
    entry.code = frame[Mcs::CodeOffset];
    // The payload runs from PayloadOffset up to the trailing DLE, ETX and checksum bytes.
    entry.payload.assign(frame.begin() + Mcs::PayloadOffset, frame.end() - 3);
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i + 1 < m; ++i)
        sum ^= frame[i];
    // A wrong checksum is recorded and counted, but the frame is still handled.
    entry.checksumOk = sum == frame[m - 1];

    std::lock_guard lock(mutex_);
    ++counters_.framesReceived;
    if (!entry.checksumOk) ++counters_.badChecksums;
    entry.forUs = entry.unitId == unitId_;
    std::vector<SimOutput> out;
    if (!entry.forUs) {
        ++counters_.framesIgnored;
    } else {
        Reply reply;
        bool handled = true;
        // respond may change state even when it answers nothing, as for the lock or a reset.
        const bool answers = respond(entry.code, entry.payload, reply, handled);
        entry.rejected = !handled;
        if (!handled) ++counters_.framesRejected;
        // answerLost marks a request that respond answered but applyFaults dropped.
        if (answers) out = applyFaults(entry.code, reply);
        entry.answerLost = answers && out.empty();
    }
    log_.push_back(std::move(entry));
    // Once the log holds MaxLogEntries, the oldest entries are dropped, so requestCount sees only
    // the entries that remain.
    if (log_.size() > MaxLogEntries) log_.pop_front();
    return out;
}

std::vector<SimOutput> SimProcessor::applyFaults(std::uint8_t requestCode, const Reply& reply) {
    // Counts every answered request since setFaults, dropped ones included. With dropNth 3 the
    // third answer is lost; with dropFrom 5 the fifth and all later answers are lost.
    ++repliesSinceFaults_;
    const bool copied = faults_.strayCopy && faults_.strayCopy->afterRequest == requestCode &&
                        ++copyTriggersSeen_ == faults_.strayCopy->occurrence;
    const bool foreign = faults_.foreignAnswer && faults_.foreignAnswer->toRequest == requestCode &&
                         (++foreignTriggersSeen_ == faults_.foreignAnswer->occurrence ||
                          faults_.foreignAnswer->occurrence == 0);
    const bool held = faults_.late &&
                      (faults_.late->toRequest == 0 || faults_.late->toRequest == requestCode) &&
                      ++lateTriggersSeen_ == faults_.late->occurrence;
    // Reads and clears the flag set by a stray copy, so exactly one reply after the copy is lost.
    const bool lost = std::exchange(loseNextReply_, false);
    // Through short-circuiting, chance draws from random_ only when lost is false, so the seeded
    // sequence depends on which earlier conditions held.
    const bool drop = lost || chance(faults_.dropPercent) || faults_.dropAll ||
                      repliesSinceFaults_ == faults_.dropNth ||
                      (faults_.dropFrom > 0 && repliesSinceFaults_ >= faults_.dropFrom) ||
                      faults_.dropReplyCodes.count(reply.code) != 0 ||
                      faults_.dropRequestCodes.count(requestCode) != 0;
    if (drop) {
        ++counters_.repliesDropped;
        return {};
    }
    ++counters_.repliesSent;
    SimOutput one;
    // Garbage goes in front of the frame in the same write.
    one.bytes = faults_.garbage;
    const std::uint8_t unit =
        foreign ? faults_.foreignAnswer->unitId : faults_.replyUnitId.value_or(unitId_);
    const BSTM frame = buildReply(unit, reply.code, reply.payload);
    one.bytes.insert(one.bytes.end(), frame.begin(), frame.end());
    // Negative delays count as 0; jitter is drawn anew for each output that uses it.
    one.delayMs = std::max(0, faults_.delayMs) + jitterMs();
    // The late delay is added on top. For example, delayMs 10, a late delay of 200 and jitter 0
    // give 210 ms.
    if (held) one.delayMs += std::max(0, faults_.late->delayMs);
    std::vector<SimOutput> out{one};
    if (faults_.duplicate || faults_.duplicateRequestCodes.count(requestCode) != 0)
        out.push_back(one);
    if (faults_.duplicateReplyCodes.count(reply.code) != 0 || chance(faults_.duplicatePercent)) {
        SimOutput late = one;
        // The late duplicate waits for the first copy's delay plus duplicateDelayMs plus a fresh
        // jitter.
        late.delayMs += std::max(0, faults_.duplicateDelayMs) + jitterMs();
        out.push_back(std::move(late));
    }
    if (copied) {
        SimOutput copy = one;
        copy.delayMs += std::max(0, faults_.strayCopy->delayMs);
        out.push_back(std::move(copy));
        loseNextReply_ = true;
    }
    if (faults_.stray && faults_.stray->afterRequest == requestCode &&
        ++strayTriggersSeen_ == faults_.stray->occurrence) {
        SimOutput stray = one;
        // The stray replaces the bytes wholly, so it has no garbage in front; it keeps the first
        // reply's delay and never takes the foreign unit id.
        stray.bytes = buildReply(faults_.replyUnitId.value_or(unitId_), faults_.stray->code,
                                 faults_.stray->payload);
        out.push_back(stray);
    }
    return out;
}

int SimProcessor::jitterMs() {
    if (faults_.delayJitterMs <= 0) return 0;
    // The bound is inclusive: any value from 0 to delayJitterMs.
    return std::uniform_int_distribution<int>(0, faults_.delayJitterMs)(random_);
}

bool SimProcessor::chance(int percent) {
    if (percent <= 0) return false;
    if (percent >= 100) return true;
    // Draws 0..99, so percent 30 holds for 30 of the 100 values; 0 and 100 return without drawing.
    return std::uniform_int_distribution<int>(0, 99)(random_) < percent;
}

bool SimProcessor::respond(std::uint8_t code, const BSTM& p, Reply& out, bool& handled) {
    handled = true;
    // A setter accepted by SimImageEdits::apply gets an ACK; a rejected one gets no answer and
    // handled is false.
    if (SimImageEdits::isSetter(code)) {
        handled = SimImageEdits::apply(current_, code, p, copyRule_);
        out.code = Mcs::MCS_ACK;
        return handled;
    }
    switch (code) {
    case Mcs::MCS_CONNECT:
        out.code = Mcs::REPLY_CONNECT;
        return true;
    case Mcs::MCS_SYNC:
        out.code = Mcs::REPLY_SYNC;
        return true;
    case Mcs::MCS_POLL:
        out.code = Mcs::MCS_ACK;
        return true;
    case Mcs::MCS_IDENTIFY: {
        const std::string text = faults_.identifyText.value_or(IdentifyText);
        out.code = Mcs::REPLY_IDENTIFY;
        out.payload.assign(text.begin(), text.end());
        return true;
    }
    case Mcs::MCS_DISCONNECT:
        // Disconnect sends no answer but is not counted as rejected, because handled stays true.
        return false;
    case Mcs::MCU_RESET:
        // A reset clears only the download progress masks; the slots' used flags stay as they
        // were.
        downloadBlocks_.fill(0);
        return false;
    case Mcs::SET_LOCK:
        // A password shorter than PasswordSize is rejected and leaves the lock unchanged.
        if (p.size() < std::size_t(PasswordSize)) {
            handled = false;
            return false;
        }
        locked_ = true;
        std::copy_n(p.begin(), PasswordSize, password_.begin());
        return false;
    case Mcs::MCS_GET_LOCK_STATUS:
        out.code = Mcs::REPLY_LOCK_STATUS;
        out.payload.assign(LockStatusSize, 0);
        // All LockStatusSize bytes are zero except byte 5.
        out.payload[5] = locked_ ? 1 : 0;
        return true;
    case Mcs::PASS_SUBMIT: {
        if (p.size() < std::size_t(1 + PasswordSize)) {
            handled = false;
            return false;
        }
        // Compares payload bytes 1..PasswordSize and ignores byte 0; a matching password is
        // reported but does not change locked_.
        const bool right = std::equal(password_.begin(), password_.end(), p.begin() + 1);
        out.code = Mcs::REPLY_PASS_SUBMIT;
        out.payload = {0, std::uint8_t(right ? 1 : 0)};
        return true;
    }
    case Mcs::MCS_GET_LEVELS: {
        // The report uses the current step, and the step advances even while the levels are
        // pinned.
        const SimLevels l = levelsPinned_ ? pinnedLevels_ : levelsAt(levelStep_);
        ++levelStep_;
        out.code = Mcs::REPLY_LEVELS;
        for (std::int8_t v : l.dB)
            out.payload.push_back(std::uint8_t(v));
        out.payload.push_back(l.limitMask);
        return true;
    }
    case Mcs::MCS_READ_PARAMETERS: {
        // The break leads to handled = false at the end: no answer.
        if (p.empty() || p[0] >= ParameterBlocks) break;
        const int k = p[0];
        out.code = Mcs::MCS_PARAMETER_BLOCK;
        out.payload.assign(1 + BlockSize, 0);
        out.payload[0] = std::uint8_t(k);
        const int from = k * BlockSize;
        // Block 12 starts at byte 600, so count is 10, and the other 40 payload bytes stay zero.
        const int count = std::min(BlockSize, Preset::Size - from); // block 12 holds 10 bytes
        std::copy_n(current_.begin() + from, count, out.payload.begin() + 1);
        return true;
    }
    default:
        // The helpers return false with handled still true for a code they do not know, so the
        // chain goes on; handled false means they knew the code but rejected the request.
        if (respondPresets(code, p, out, handled)) return true;
        if (!handled) return false;
        if (respondEeprom(code, p, out, handled)) return true;
        if (!handled) return false;
        break;
    }
    handled = false;
    return false;
}

bool SimProcessor::respondPresets(std::uint8_t code, const BSTM& p, Reply& out, bool& handled) {
    // -1 stands for an empty payload and fails every range check below.
    const int arg = p.empty() ? -1 : p[0];
    switch (code) {
    case Mcs::MCS_GET_PRESET_NUMBER:
        out.code = Mcs::REPLY_PRESET_NUMBER;
        out.payload = {std::uint8_t(currentPreset_)};
        return true;
    case Mcs::MCS_GET_PRESET_FLAGS:
        out.code = Mcs::REPLY_PRESET_FLAGS;
        for (const Slot& s : slots_)
            out.payload.push_back(s.used ? FlagStored : 0);
        return true;
    case Mcs::MCS_GET_PRESET_NAME:
        // The name request takes a zero-based slot index 0..29, while recall, store and select
        // take 1..PresetSlots.
        if (arg < 0 || arg >= PresetSlots) break;
        out.code = Mcs::REPLY_PRESET_NAME;
        out.payload.push_back(std::uint8_t(arg));
        out.payload.insert(out.payload.end(), slots_[arg].image.begin() + Preset::NameOffset,
                           slots_[arg].image.begin() + Preset::NameOffset + Preset::NameSize);
        return true;
    case Mcs::MCS_RECALL_PRESET:
        // 0 recalls the factory image; 1..PresetSlots recall slot arg - 1.
        if (arg < 0 || arg > PresetSlots) break;
        if (arg == 0) {
            recall(FactoryPresetBlock());
            currentPreset_ = 0;
        } else if (slots_[arg - 1].used) {
            // An empty slot is acknowledged and recalls nothing.
            recall(slots_[arg - 1].image);
            currentPreset_ = arg;
        }
        out.code = Mcs::MCS_ACK;
        return true;
    case Mcs::MCS_STORE_PRESET:
        if (arg < 1 || arg > PresetSlots) break;
        // The stored image is the whole current image, with the marker then set so the slot reads
        // as in use.
        slots_[arg - 1].image = current_;
        slots_[arg - 1].image[Preset::MarkerOffset] = StoredMarker;
        slots_[arg - 1].used = true;
        currentPreset_ = arg;
        out.code = Mcs::MCS_ACK;
        return true;
    case Mcs::MCS_SELECT_PRESET:
        if (arg < 1 || arg > PresetSlots) break;
        // selectedPreset_ is 1-based and only chooses the slot that block reads come from.
        selectedPreset_ = arg;
        out.code = Mcs::MCS_ACK;
        return true;
    case Mcs::MCS_READ_PRESET_BLOCK: {
        if (arg < 0 || arg >= PresetBlocks) break;
        out.code = Mcs::REPLY_PRESET_BLOCK;
        out.payload.push_back(std::uint8_t(arg));
        // Blocks are read from the selected slot whether it is used or not; 12 blocks of 50 cover
        // bytes 0..599.
        const auto from = slots_[selectedPreset_ - 1].image.begin() + arg * BlockSize;
        out.payload.insert(out.payload.end(), from, from + BlockSize);
        return true;
    }
    case Mcs::MCS_DOWNLOAD_START:
        // A whole-unit download replaces every stored preset.
        downloadBlocks_.fill(0);
        for (Slot& s : slots_) {
            s.used = false;
            s.image[Preset::MarkerOffset] = 0;
        }
        out.code = Mcs::MCS_ACK;
        return true;
    case Mcs::DOWNLOAD: {
        // Needs a block 0..11 in p[0], a zero-based slot in p[1] and then BlockSize data bytes;
        // any extra bytes are ignored.
        if (p.size() < std::size_t(2 + BlockSize) || p[0] >= PresetBlocks || p[1] >= PresetSlots)
            break;
        const int block = p[0];
        Slot& slot = slots_[p[1]];
        std::copy_n(p.begin() + 2, BlockSize, slot.image.begin() + block * BlockSize);
        // A block sent twice sets the same bit again, so each block counts once.
        downloadBlocks_[p[1]] |= std::uint16_t(1u << block);
        // The slot becomes used once all 12 bits are set (mask 0x0FFF); its marker byte comes from
        // the downloaded data and is not set here.
        if (downloadBlocks_[p[1]] == (1u << PresetBlocks) - 1) slot.used = true;
        out.code = Mcs::REPLY_DOWNLOAD;
        out.payload = {std::uint8_t(block)};
        return true;
    }
    default:
        return false; // not a preset code: handled stays true, the caller goes on
    }
    handled = false;
    return false;
}

bool SimProcessor::respondEeprom(std::uint8_t code, const BSTM& p, Reply& out, bool& handled) {
    switch (code) {
    case Mcs::READ_EEPROM: {
        if (p.size() < 3) break;
        // Little-endian address: for example, bytes 0x10 0x00 give 16.
        const int address = p[0] | (p[1] << 8);
        if (address >= EepromSize) break;
        // Clipped to the end of EEPROM and to 254, so LEN (count + 1) fits in one byte. For
        // example, address 250 asking for 20 bytes gets 6.
        const int count = std::min({int(p[2]), EepromSize - address, 254}); // LEN is one byte
        out.code = Mcs::REPLY_READ_EEPROM;
        out.payload.assign(eeprom_.begin() + address, eeprom_.begin() + address + count);
        return true;
    }
    case Mcs::WRITE_EEPROM: {
        if (p.size() < 3) break;
        const int address = p[0] | (p[1] << 8);
        if (address >= EepromSize) break;
        // The count is signed: a negative count writes nothing.
        const int claimed = std::max(0, int(std::int8_t(p[2])));
        // Also limited to the data bytes actually sent. For example, a claim of 8 with only 5 data
        // bytes writes 5.
        const int count = std::min({claimed, int(p.size()) - 3, EepromSize - address});
        std::copy_n(p.begin() + 3, count, eeprom_.begin() + address);
        out.code = Mcs::MCS_ACK;
        return true;
    }
    default:
        return false;
    }
    handled = false;
    return false;
}

void SimProcessor::recall(const PresetImage& from) {
    // The test signal is a live setting of the unit, not part of a preset.
    std::uint8_t testSignal[TestSignalBytes];
    std::copy_n(current_.begin() + Preset::TestMode, TestSignalBytes, testSignal);
    current_ = from;
    // Stored slots carry the marker, and the live image must not.
    current_[Preset::MarkerOffset] = 0;
    std::copy_n(testSignal, TestSignalBytes, current_.begin() + Preset::TestMode);
}

SimLevels SimProcessor::levelsAt(std::uint32_t step) const {
    SimLevels l;
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        // Phase runs from 0 to 119. Step 35 on channel 1 gives 70 + 9 = 79, folded to 120 - 79 =
        // 41, which is -19 dB.
        const int phase =
            int((step * LevelStepDb + std::uint32_t(ch * LevelChannelPhase)) % (2 * LevelSpanDb));
        // Folds the phase into a triangle that peaks at phase 60, which is 0 dB.
        const int up = phase < LevelSpanDb ? phase : 2 * LevelSpanDb - phase;
        const int dB = LevelFloorDb + up;
        l.dB[ch] = std::int8_t(dB);
        // Inputs never set a limit bit; an output above -6 dB sets the bit chosen by sideBit.
        if (!ChannelLayout::isInput(ch) && dB > LimitAboveDb)
            l.limitMask |= std::uint8_t(1u << ChannelLayout::sideBit(ch));
    }
    return l;
}

void SimProcessor::setUnitId(std::uint8_t id) {
    std::lock_guard lock(mutex_);
    // EEPROM byte 0 keeps the constructor's id.
    unitId_ = id;
}

std::uint8_t SimProcessor::unitId() const {
    std::lock_guard lock(mutex_);
    return unitId_;
}

void SimProcessor::setCopyRule(SimImageEdits::CopyRule rule) {
    std::lock_guard lock(mutex_);
    copyRule_ = rule;
}

void SimProcessor::setFaults(const SimFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
    ++faultsVersion_;
    // The same seed gives the same drops and jitter for the same sequence of requests.
    random_.seed(faults.seed);
    repliesSinceFaults_ = 0;
    strayTriggersSeen_ = 0;
    copyTriggersSeen_ = 0;
    loseNextReply_ = false;
    foreignTriggersSeen_ = 0;
    lateTriggersSeen_ = 0;
}

SimFaults SimProcessor::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

int SimProcessor::faultsVersion() const {
    std::lock_guard lock(mutex_);
    return faultsVersion_;
}

PresetImage SimProcessor::currentImage() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void SimProcessor::setCurrentImage(const PresetImage& image) {
    std::lock_guard lock(mutex_);
    current_ = image;
}

int SimProcessor::currentPreset() const {
    std::lock_guard lock(mutex_);
    return currentPreset_;
}

PresetImage SimProcessor::presetImage(int n) const {
    std::lock_guard lock(mutex_);
    // An out-of-range n gives the factory image, not an error.
    if (n < 1 || n > PresetSlots) return FactoryPresetBlock();
    return slots_[n - 1].image;
}

bool SimProcessor::isPresetUsed(int n) const {
    std::lock_guard lock(mutex_);
    return n >= 1 && n <= PresetSlots && slots_[n - 1].used;
}

void SimProcessor::setPreset(int n, const PresetImage& image, bool used) {
    std::lock_guard lock(mutex_);
    if (n < 1 || n > PresetSlots) return;
    slots_[n - 1].image = image;
    slots_[n - 1].used = used;
    // The marker is forced to agree with used, whatever the given image holds there.
    slots_[n - 1].image[Preset::MarkerOffset] = used ? StoredMarker : 0;
}

std::array<std::uint8_t, SimProcessor::DeviceInfoSize> SimProcessor::deviceInfo() const {
    std::lock_guard lock(mutex_);
    std::array<std::uint8_t, DeviceInfoSize> info{};
    // Read from the EEPROM itself, so WRITE_EEPROM to addresses below DeviceInfoSize shows up
    // here.
    std::copy_n(eeprom_.begin(), DeviceInfoSize, info.begin());
    return info;
}

bool SimProcessor::isLocked() const {
    std::lock_guard lock(mutex_);
    return locked_;
}

std::string SimProcessor::password() const {
    std::lock_guard lock(mutex_);
    // Always PasswordSize characters, including any NUL padding.
    return std::string(password_.begin(), password_.end());
}

void SimProcessor::setLock(bool locked, const std::string& password) {
    std::lock_guard lock(mutex_);
    locked_ = locked;
    // Cleared first, so a shorter password is padded with NULs.
    password_.fill(0);
    std::copy_n(password.begin(), std::min<std::size_t>(password.size(), PasswordSize),
                password_.begin());
}

void SimProcessor::setLevels(const SimLevels& levels) {
    std::lock_guard lock(mutex_);
    pinnedLevels_ = levels;
    levelsPinned_ = true;
}

SimLevels SimProcessor::levels() const {
    std::lock_guard lock(mutex_);
    // Does not advance the step, so it predicts the next level request.
    return levelsPinned_ ? pinnedLevels_ : levelsAt(levelStep_);
}

std::vector<SimLogEntry> SimProcessor::log() const {
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void SimProcessor::clearLog() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

int SimProcessor::requestCount(std::uint8_t code) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(log_.begin(), log_.end(),
                             [code](const SimLogEntry& e) { return e.forUs && e.code == code; }));
}

SimCounters SimProcessor::counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}
