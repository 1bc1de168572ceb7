// Writes the fuzz targets' seed corpora: files made by the editor's own writers, and reply
// streams the simulated processor gives to the requests the editor sends in each state.
// Usage: zx417-fuzz-seeds <corpus folder>; one sub-folder per target.
#include "device/LCmd.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "device/PresetBlock.h"
#include "device/PresetFile.h"
#include "tests/fuzz/support/ReceiveStates.h"
#include "tests/sim/SimProcessor.h"
#include "tests/sim/SimUdpResponder.h"
#include "tests/unit/device/RecordingSink.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Every request built here, and both simulators made in main, use this one unit number.
constexpr std::uint8_t Unit = 1;

// The stream's state is checked after close, so a failed open, write or close each print the path
// and give false.
bool writeFile(const fs::path& path, const BSTM& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return bool(out);
}

// Encodes one command as the byte frame a link would carry; the simulator takes exactly these
// bytes.
BSTM wire(const LCmd& frame) {
    return LCmd::BuildFrame(frame, 1);
}

// The bytes the processor answers a series of requests with.
class ReplyStream {
public:
    // Holds the simulator by reference, so it must outlive the stream, and every stream made from
    // one simulator sees the state earlier streams left in it.
    explicit ReplyStream(SimProcessor& sim) : sim_(sim) {}
    // Sends the request's frame to the simulator and appends each output's bytes in the order
    // given, so the stream holds the replies back to back; returning *this lets the requests
    // chain.
    ReplyStream& ask(const LCmd& request) {
        const BSTM frame = wire(request);
        for (const SimOutput& out : sim_.handleFrame(frame))
            bytes.insert(bytes.end(), out.bytes.begin(), out.bytes.end());
        return *this;
    }
    // Both overloads build an MCS command for the unit from a code, with or without one byte after
    // it.
    ReplyStream& ask(std::uint8_t code) { return ask(CM_MCS_CMD(Unit, code)); }
    ReplyStream& ask(std::uint8_t code, std::uint8_t b1) { return ask(CM_MCS_CMD(Unit, code, b1)); }
    // Prefixes the three bytes the receive target reads first: start state, state parameter, then
    // the byte choosing mode and chunk size.
    BSTM withHeader(StartState state, std::uint8_t param, std::uint8_t modeAndChunk) const {
        BSTM out{std::uint8_t(state), param, modeAndChunk};
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }
    // Public so that a copy can be cut short to a prefix of the replies.
    BSTM bytes;

private:
    SimProcessor& sim_;
};

void receiveSeeds(const fs::path& dir, SimProcessor& sim) {
    using namespace Mcs;
    // In the direct variant the mode is the byte % 3 and the chunk is (byte / 3) % 64 + 1: 189
    // gives mode 0 with 64-byte chunks, 19 gives mode 1 with 7-byte chunks, and 191 gives mode 2,
    // also with 64-byte chunks.
    constexpr std::uint8_t serialWhole = 3 * 63;    // serial mode, 64-byte chunks
    constexpr std::uint8_t packetSmall = 1 + 3 * 6; // packet mode, 7-byte chunks
    constexpr std::uint8_t raw = 2 + 3 * 63;        // raw 64-byte mode

    // One stream of replies is written under three headers, so the same bytes arrive in the Idle
    // and Offline states and in two modes.
    ReplyStream idle(sim);
    idle.ask(MCS_POLL).ask(MCS_GET_LEVELS).ask(MCS_POLL).ask(MCS_GET_LEVELS);
    writeFile(dir / "idle-levels", idle.withHeader(Idle, 0, serialWhole));
    writeFile(dir / "idle-levels-raw", idle.withHeader(Idle, 0, raw));
    writeFile(dir / "offline-levels", idle.withHeader(Offline, 0, packetSmall));

    ReplyStream connect(sim);
    connect.ask(MCS_CONNECT).ask(MCS_IDENTIFY).ask(MCS_GET_LOCK_STATUS).ask(MCS_GET_PRESET_FLAGS);
    connect.ask(MCS_GET_PRESET_NUMBER);
    // Thirty name requests and thirteen parameter reads follow the handshake requests, in the
    // order this stream asks them.
    for (std::uint8_t i = 0; i < 30; ++i)
        connect.ask(MCS_GET_PRESET_NAME, i);
    for (std::uint8_t k = 0; k < 13; ++k)
        connect.ask(MCS_READ_PARAMETERS, k);
    writeFile(dir / "connect", connect.withHeader(Connecting, 0, serialWhole));
    writeFile(dir / "connect-chunked", connect.withHeader(Connecting, 0, packetSmall));

    ReplyStream recall(sim);
    recall.ask(MCS_RECALL_PRESET, 1);
    for (std::uint8_t k = 0; k < 13; ++k)
        recall.ask(MCS_READ_PARAMETERS, k);
    writeFile(dir / "recall", recall.withHeader(RecallRunning, 1, serialWhole));

    const std::uint8_t name[Preset::NameSize + 1] = "FUZZ PRESET   ";
    ReplyStream store(sim);
    store.ask(CM_MCS_PRESETNAME(Unit, name)).ask(MCS_STORE_PRESET, 2).ask(MCS_POLL);
    writeFile(dir / "store", store.withHeader(StoreRunning, 1, serialWhole));

    ReplyStream upload(sim);
    // The twelve block reads after selecting preset 2 match the twelve blocks uploadPresets reads
    // for each slot.
    upload.ask(CM_MCS_READ_EEPROM(Unit, 0, 19)).ask(MCS_SELECT_PRESET, 2);
    for (std::uint8_t k = 0; k < 12; ++k)
        upload.ask(MCS_READ_PRESET_BLOCK, k);
    writeFile(dir / "upload", upload.withHeader(UploadRunning, 1, serialWhole));

    ReplyStream download(sim);
    std::uint8_t info[18]{};
    std::uint8_t block[50]{};
    download.ask(MCS_DOWNLOAD_START).ask(CM_MCS_WRITE_EEPROM(Unit, 1, 18, info));
    for (std::uint8_t b = 0; b < 12; ++b)
        download.ask(CM_MCS_DOWNLOAD(Unit, 0, b, 50, block));
    writeFile(dir / "download", download.withHeader(DownloadRunning, 1, serialWhole));

    ReplyStream stream(sim);
    for (int i = 0; i < 12; ++i)
        stream.ask(CM_MCS_GAIN(Unit, 2, 280));
    stream.ask(MCS_SYNC);
    writeFile(dir / "preset-stream", stream.withHeader(PresetStreamRunning, 0, serialWhole));

    const std::uint8_t code[4] = {'3', '7', '1', '9'};
    // The lock code set here is the one submitted below. The lock is lifted after this stream
    // because the reread stream asks the same simulator.
    sim.setLock(true, "3719");
    ReplyStream unlock(sim);
    unlock.ask(MCS_GET_LOCK_STATUS).ask(MCS_POLL).ask(CM_MCS_PASS_SUBMIT(Unit, 0, code));
    unlock.ask(MCS_GET_LOCK_STATUS);
    writeFile(dir / "unlock", unlock.withHeader(UnlockPromptPending, 0, serialWhole));
    sim.setLock(false, "3719");

    ReplyStream reread(sim);
    reread.ask(MCS_POLL).ask(MCS_GET_PRESET_FLAGS).ask(MCS_GET_PRESET_NUMBER);
    for (std::uint8_t i = 0; i < 30; ++i)
        reread.ask(MCS_GET_PRESET_NAME, i);
    for (std::uint8_t k = 0; k < 13; ++k)
        reread.ask(MCS_READ_PARAMETERS, k);
    writeFile(dir / "reread", reread.withHeader(RereadRunning, 0, packetSmall));

    // The link variant: the same streams through a real link, whole or in small chunks, with
    // the idle poll let run first, cut short so that the link times out and re-sends what
    // stays unanswered, and with each way a link ends: the link giving up (what the stream
    // left unanswered, or a change made after it), the processor closing the connection, or
    // resetting it under a change.
    constexpr std::uint8_t ThroughLink = 0x80;
    // Bits 7 and 5 of the third byte choose the link's end: 0x00 Quiet, 0x20 Silence, 0x80 Closed,
    // both Reset. Bit 6 lets the idle poll run first.
    constexpr std::uint8_t IdlePoll = 0x40;
    constexpr std::uint8_t Quiet = 0x00;
    constexpr std::uint8_t Silence = 0x20;
    constexpr std::uint8_t Closed = 0x80;
    constexpr std::uint8_t Reset = 0xA0;
    // The low five bits set the chunk as bits * 32 + 1, so 31 gives 993 bytes and 1 gives 33.
    constexpr std::uint8_t whole = 0x1F; // 993-byte chunks
    constexpr std::uint8_t small = 1;    // 33-byte chunks
    // The top bit of the start byte picks the link variant; the target masks it off before taking
    // the state, so the state stays the same.
    const auto through = [](StartState state) { return StartState(state | ThroughLink); };
    // Truncates a copy to at most keep bytes. A keep beyond the stream's size leaves it whole, and
    // 0 leaves no replies at all.
    const auto cut = [](const ReplyStream& s, std::size_t keep) {
        ReplyStream copy = s;
        copy.bytes.resize(std::min(keep, copy.bytes.size()));
        return copy;
    };
    writeFile(dir / "link-idle-poll", idle.withHeader(through(Idle), 0, whole | IdlePoll));
    writeFile(dir / "link-connect", connect.withHeader(through(Connecting), 0, whole));
    writeFile(dir / "link-connect-cut", cut(connect, 40).withHeader(through(Connecting), 0, small));
    writeFile(dir / "link-recall", recall.withHeader(through(RecallRunning), 1, small));
    writeFile(dir / "link-recall-cut-closed",
              cut(recall, 30).withHeader(through(RecallRunning), 1, whole | Closed));
    writeFile(dir / "link-store-closed",
              store.withHeader(through(StoreRunning), 1, small | IdlePoll | Closed));
    writeFile(dir / "link-upload", upload.withHeader(through(UploadRunning), 1, whole));
    writeFile(dir / "link-download-cut",
              cut(download, 60).withHeader(through(DownloadRunning), 1, small | Quiet));
    writeFile(dir / "link-preset-stream-closed",
              stream.withHeader(through(PresetStreamRunning), 0, whole | Closed));
    writeFile(dir / "link-unlock", unlock.withHeader(through(UnlockPromptPending), 0, small));
    writeFile(dir / "link-reread-cut-closed",
              cut(reread, 100).withHeader(through(RereadRunning), 0, whole | Closed));
    // Online and idle, a change the processor never answers: the link gives up on it.
    writeFile(dir / "link-idle-change-unanswered",
              idle.withHeader(through(Idle), 2, whole | Silence));
    // A store whose name is never answered: the store frame waits behind it when the link
    // gives up.
    writeFile(dir / "link-store-cut-gives-up",
              cut(store, 0).withHeader(through(StoreRunning), 3, small | Quiet));
    // The processor resets the connection: the change written next fails, as does the re-send
    // of a frame still in flight.
    writeFile(dir / "link-idle-change-reset", idle.withHeader(through(Idle), 5, whole | Reset));
    writeFile(dir / "link-preset-stream-cut-reset",
              cut(stream, 50).withHeader(through(PresetStreamRunning), 0, small | Reset));
}

// A model holding the simulator's stored presets, read as an upload reads them.
void uploadPresets(SimProcessor& sim, LUnitControl& model, const std::vector<int>& storedSlots) {
    // Slot numbers here count from 1, while the model's used flags count from 0, so slot n marks
    // flag n - 1.
    for (int n : storedSlots) {
        sim.setPreset(n, FactoryPresetBlock(), true);
        model.SetPresetUsed(n - 1);
        // The select's replies are dropped; only the twelve block replies feed the model, each
        // payload tagged with slot n.
        sim.handleFrame(wire(CM_MCS_CMD(Unit, Mcs::MCS_SELECT_PRESET, std::uint8_t(n))));
        for (std::uint8_t k = 0; k < 12; ++k)
            for (const SimOutput& out :
                 sim.handleFrame(wire(CM_MCS_CMD(Unit, Mcs::MCS_READ_PRESET_BLOCK, k))))
                model.ReceivePresetPacket(n, LCmd(out.bytes, 1).GetPayload());
    }
}

// Uses a simulator of its own, so the presets stored here never reach the one the receive streams
// asked.
void fileSeeds(const fs::path& presetDir, const fs::path& unitDir, SimProcessor& sim) {
    RecordingSink sink;
    LUnitControl model(sink);
    BSTM preset = model.SerializePreset();
    // The preset image ends in CR LF, as the receive target's own preset file does.
    preset.push_back(0x0D);
    preset.push_back(0x0A);
    writeFile(presetDir / "factory.prs", preset);
    // The same image cut to its first 100 bytes, a file that ends early.
    writeFile(presetDir / "short.prs", BSTM(preset.begin(), preset.begin() + 100));

    // Written before any preset is marked used.
    writeFile(unitDir / "empty.unt", model.BuildUnitFile());
    uploadPresets(sim, model, {1, 2, 30});
    const BSTM unit = model.BuildUnitFile();
    UnitFileImage parsed;
    // The file is parsed back to check that it holds the three stored presets. On a mismatch only
    // a message is printed, and the file is still written.
    if (!ParseUnitFile(unit, parsed).ok() || parsed.StoredCount() != 3)
        std::fprintf(stderr, "the unit-file seed does not hold three stored presets\n");
    writeFile(unitDir / "three-presets.unt", unit);
}

void discoverySeeds(const fs::path& dir) {
    const std::string_view announce = SimUdpResponder::AnnounceText;
    // A leading zero byte, then four replies, each of four address bytes, a length byte and the
    // announce text. The last address byte 101 appears twice, so one reply repeats.
    BSTM replies{0};
    for (std::uint8_t last : {101, 7, 250, 101}) {
        replies.insert(replies.end(), {192, 168, 1, last, std::uint8_t(announce.size())});
        replies.insert(replies.end(), announce.begin(), announce.end());
    }
    writeFile(dir / "four-replies", replies);
    BSTM own{1, 127, 0, 0, 1, 0, 10, 0, 0, 2, 0};
    writeFile(dir / "own-address-and-link", own);
}

// Each file is the typed-value target's input: a reader byte (taken % 7 there), the value low byte
// then high byte, then the text. For the gain seed, 280 = 0x118 gives the bytes 0, 24, 1.
void typedSeeds(const fs::path& dir) {
    const struct {
        const char* name;
        std::uint8_t reader;
        std::uint16_t value;
        const char* text;
    } seeds[] = {
        {"gain", 0, 280, "-25.7dB"},   {"band-frequency", 1, 0, "1.00KHz"},
        {"band-q", 1, 5, "2.50"},      {"band-gain", 1, 10, "-3.5dB"},
        {"delay-ms", 2, 8, "10.000"},  {"delay-ft", 2, 5, "12.5ft"},
        {"threshold", 3, 0, "+6.5dB"}, {"ratio", 3, 5, "Limit"},
        {"time", 3, 2, "50ms"},        {"id-ip", 4, 1, "250"},
        {"lock-code", 5, 0, "3719"},   {"channel-name", 6, 0, "InA"},
    };
    for (const auto& s : seeds) {
        BSTM bytes{s.reader, std::uint8_t(s.value & 0xFF), std::uint8_t(s.value >> 8)};
        bytes.insert(bytes.end(), s.text, s.text + std::strlen(s.text));
        writeFile(dir / s.name, bytes);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Exactly one argument, the corpus folder; anything else prints the usage and returns 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    // One folder per target; create_directories leaves existing folders in place, so a second run
    // overwrites the seeds.
    for (const char* target : {"Receive", "Discovery", "PresetFile", "UnitFile", "TypedValue"})
        fs::create_directories(root / target);
    SimProcessor sim(Unit);
    receiveSeeds(root / "Receive", sim);
    // A fresh simulator, so the presets uploadPresets stores start from a new simulator's state
    // and not from what the receive streams left.
    SimProcessor files(Unit);
    fileSeeds(root / "PresetFile", root / "UnitFile", files);
    discoverySeeds(root / "Discovery");
    typedSeeds(root / "TypedValue");
    return 0;
}
