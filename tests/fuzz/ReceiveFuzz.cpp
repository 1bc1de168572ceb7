// The receive path: any byte stream from the processor, in whatever state a chain left the
// main window. Input: a start-state byte, a parameter byte for that state, a byte choosing
// how the stream arrives, then the received bytes. Two variants, chosen by the top bit of
// the start-state byte:
//   clear: a frame assembler of the chosen mode (third byte % 3) cuts the stream into frames
//          in chunks (third byte / 3), each handed straight to the main window's reply
//          handling;
//   set:   the chain runs over a real Ethernet link (short reply time-out) and the stream
//          goes in chunks (third byte's low six bits) through the link's OnReceived, so its
//          inbox cap, worker, frame assembly, awaited-reply, time-out and re-send rules and
//          mailbox handle it first. With bit 6 of the third byte the link's idle poll is let
//          run first; with bit 7 the connection ends after the stream, as a closed socket
//          ends it (the session ends the link at once and asks what it left unanswered).
//
// Nothing may crash, read out of bounds or leave the assembler holding more than a frame;
// once the stream is handled and the link closes, no chain may be left half-run.
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/PresetFile.h"
#include "device/links/FrameAssembler.h"
#include "device/links/LinkCodes.h"
#include "dialogs/TfmProcess.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/fuzz/support/FuzzHarness.h"
#include "tests/fuzz/support/ReceiveStates.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

namespace {

constexpr std::uint8_t StoredName[Preset::NameSize + 1] = "FUZZ PRESET   ";
constexpr int LinkTimeoutMs = 2;  // the link variant's reply time-out: re-sends within an input
constexpr int SettleLimitMs = 50; // the longest an input waits for the link to settle

// A unit file holding the presets the parameter's bits choose, written by the model's own
// writer, and a preset file of the current image.
std::string unitFileFor(TfmMain& m, std::uint8_t used) {
    for (int bit = 0; bit < 8; ++bit)
        if (used & (1u << bit)) m.model().SetPresetUsed(bit * 3 + 1);
    return FuzzHarness::writeScratchFile("receive.unt", m.model().BuildUnitFile());
}

std::string presetFile(TfmMain& m) {
    BSTM bytes = m.model().SerializePreset();
    bytes.push_back(0x0D);
    bytes.push_back(0x0A);
    return FuzzHarness::writeScratchFile("receive.prs", bytes);
}

void enterState(TfmMain& m, int state, std::uint8_t param) {
    RecordingEnvironment& env = FuzzHarness::environment();
    SessionTestAccess::Online(m.session()) = state == Offline || state == Connecting ? 0 : 1;
    SessionTestAccess::Connected(m.session()) = m.session().IsOnline();
    switch (state) {
    case Connecting:
        SessionTestAccess::Connecting(m.session()) = 1;
        break;
    case RecallRunning:
        m.RecallPreset(param % 31);
        break;
    case StoreRunning:
        m.StorePreset(param % 30, StoredName);
        break;
    case UploadRunning:
        m.model().SetPresetUsed(param % 30);
        m.UploadUnit();
        break;
    case DownloadRunning:
        env.nextOpenFile = QString::fromStdString(unitFileFor(m, param));
        m.DownloadClick();
        break;
    case PresetStreamRunning:
        env.nextOpenFile = QString::fromStdString(presetFile(m));
        m.OpenClick();
        break;
    case UnlockPromptPending:
        FuzzHarness::handleFrame(reply(std::uint8_t(m.session().commands().GetDeviceId()),
                                       Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}));
        break;
    case RereadRunning:
        m.ReloadParameters();
        break;
    default:
        break;
    }
}

// The stream through a frame assembler of the chosen mode, each frame straight to the
// reply handling.
void receiveDirect(TfmMain& m, std::span<const std::uint8_t> stream, std::uint8_t modeByte) {
    const auto mode = static_cast<FrameAssembler::Mode>(modeByte % 3);
    const std::size_t chunk = std::size_t(modeByte / 3) % 64 + 1;
    FrameAssembler assembler(mode);
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const auto piece = stream.subspan(at, std::min(chunk, stream.size() - at));
        for (const BSTM& frame : assembler.push(piece)) {
            FuzzHarness::require(frame.size() <= std::size_t(LinkLimits::MaxFrameBytes) ||
                                     mode == FrameAssembler::Mode::Raw64,
                                 "the assembler delivered an over-long frame");
            if (mode == FrameAssembler::Mode::Serial)
                SessionTestAccess::linkOwner(m.session())
                    .LogComRead(frame.data(), int(frame.size()));
            FuzzHarness::handleFrame(frame);
        }
        FuzzHarness::require(assembler.buffered() <= std::size_t(LinkLimits::MaxFrameBytes),
                             "the assembler holds more than one frame");
    }
}

constexpr std::uint8_t IdlePollBit = 0x40;
constexpr std::uint8_t ConnectionEndsBit = 0x80;

// The stream in chunks into the open link, then until the link has handled it.
void receiveThroughLink(TfmMain& m, LNetProc& link, std::span<const std::uint8_t> stream,
                        std::uint8_t linkByte) {
    if (linkByte & IdlePollBit) {
        // The idle poll goes out as the link's timer would send it (it waits for a reply
        // under the poll's own time-out, which the next frame's takes over).
        SessionTestAccess::exchangeSink(m.session()).SetLinkPollPause(0);
        link.OnPollTimer();
        SessionTestAccess::exchangeSink(m.session()).SetLinkTimeout(LinkTimeoutMs);
    }
    const std::size_t chunk = std::size_t(linkByte & 0x3F) * 16 + 1; // 1 .. 1009 bytes
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const auto piece = stream.subspan(at, std::min(chunk, stream.size() - at));
        link.OnReceived(piece.data(), int(piece.size()));
    }
    FuzzHarness::settleLink(SettleLimitMs);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzHarness::start(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    TfmMain& m = FuzzHarness::mainWindow();
    FuzzHarness::resetMain();
    const bool throughLink = data[0] & 0x80;
    if (throughLink) FuzzHarness::openLink(LinkTimeoutMs);
    enterState(m, (data[0] & 0x7F) % StateCount, data[1]);

    const std::span<const std::uint8_t> stream(data + 3, size - 3);
    if (throughLink) {
        // The start state may have ended the link already.
        if (LNetProc* link = FuzzHarness::netLink()) receiveThroughLink(m, *link, stream, data[2]);
        if (data[2] & ConnectionEndsBit) {
            m.session().EndLinkAtOnce();
            if (m.tmLinkBroken->isActive()) m.tmLinkBrokenTimer();
        }
        FuzzHarness::closeLink(); // joins the worker: no thread outlives the input
    } else {
        receiveDirect(m, stream, data[2]);
    }
    // The timers a reply may have started run their step once.
    if (m.session().exchange().unlockPromptPending())
        SessionTestAccess::tmUnlockPromptTimer(m.session());
    if (m.tmProcessShow->isActive()) m.tmProcessShowTimer();

    // A lost link ends every chain: nothing of one may be left behind.
    if (m.session().IsOnline() == 1) {
        const LinkProcessor* link = SessionTestAccess::activeLink(m.session());
        SessionTestAccess::linkOwner(m.session())
            .OnLinkNotify(LinkNotify::LINK_NO_REPLY, 0, link ? link->Generation() : 0);
        FuzzHarness::require(m.session().exchange().ackAction() == DeviceExchange::AckNone &&
                                 m.session().exchange().presetFileSend() == 0 &&
                                 m.session().exchange().uploadSlot() == 0 &&
                                 m.session().exchange().downloadSlot() == 0,
                             "a chain outlived its link");
        FuzzHarness::require(m.isEnabled(), "the main window stayed disabled");
        FuzzHarness::require(!fmProcess || !fmProcess->isVisible(),
                             "the progress window outlived its chain");
    }
    return 0;
}
