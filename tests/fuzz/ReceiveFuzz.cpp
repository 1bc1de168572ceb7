// The receive path: any byte stream from the processor, in whatever state a chain left the
// main window. Input: a start-state byte, a parameter byte for that state, a byte choosing
// how the stream arrives, then the received bytes. Two variants, chosen by the top bit of
// the start-state byte:
//   clear: a frame assembler of the chosen mode (third byte % 3) cuts the stream into frames
//          in chunks (third byte / 3), each handed straight to the main window's reply
//          handling;
//   set:   the chain runs over a real Ethernet link connected over loopback TCP to a peer
//          that plays the processor: the peer sends the stream in chunks (third byte's low
//          five bits), which the link's worker reads from the connection, so its reads, frame
//          assembly, awaited-reply, time-out and re-send rules and mailbox handle it.
//          With bit 6 of the third byte the link's idle poll is let run first. Then the link
//          ends as a processor ends it, by bits 7 and 5 (see LinkEnd), each through the real
//          path: the link's own give-up (LINK_NO_REPLY), or the worker's read of the end of
//          the stream or its write into a reset connection failing (LINK_PORT_ERROR). The
//          main window then asks what the link left unanswered and the scan dialog's report
//          names it, once its timer has run.
//
// Nothing may crash, read out of bounds or leave the assembler holding more than a frame;
// once the stream is handled and the link has ended, no chain may be left half-run.
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/PresetFile.h"
#include "device/links/FrameAssembler.h"
#include "device/links/LinkCodes.h"
#include "dialogs/TfmNetwork.h"
#include "dialogs/TfmProcess.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/fuzz/support/FuzzHarness.h"
#include "tests/fuzz/support/ReceiveStates.h"

#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace {

constexpr std::uint8_t StoredName[Preset::NameSize + 1] = "FUZZ PRESET   ";
// The identify reply of a processor this editor edits.
const BSTM IdentifyText{'Z', 'X', '4', '1', '7', ' ', 'V', '0', '1', '0'};
// Every interval of the program runs a hundred times faster, so that the time-outs of a chain
// and the scan dialog's report delay pass within an input.
constexpr int TimerScale = 100;
constexpr int LinkTimeoutMs = 300;    // the link variant's reply time-out (3 ms): re-sends and
                                      // a give-up within an input
constexpr int EndTimeoutMs = 100;     // the reply time-out (1 ms) while the link is let end
constexpr int SettleLimitMs = 50;     // the longest an input waits for the link to settle
constexpr int EndLimitMs = 100;       // ... for the link to end and the report to show
constexpr int ResetWriteLimitMs = 20; // ... for the worker to write into a reset connection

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
    DeviceSession& s = m.session();
    if (state == Connecting)
        SessionTestAccess::AwaitConnectReply(s);
    else if (state != Offline)
        SessionTestAccess::GoOnlineWithoutHandshake(s, state != UnlockPromptPending);
    switch (state) {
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
        // The handshake's end with the panel locked: the identity passes, the lock-status
        // request goes out, and its reply starts the password prompt's delay.
        FuzzHarness::handleFrame(FuzzHarness::replyFrame(Mcs::REPLY_IDENTIFY, IdentifyText));
        FuzzHarness::handleFrame(
            FuzzHarness::replyFrame(Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}));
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
                    .OnLinkTraffic(LinkTraffic::Read, frame.data(), int(frame.size()));
            FuzzHarness::handleFrame(frame);
        }
        FuzzHarness::require(assembler.buffered() <= std::size_t(LinkLimits::MaxFrameBytes),
                             "the assembler holds more than one frame");
    }
}

// Links that ended while the window was online (the session's linkBroken), counted over the run.
int linksBroken = 0;

constexpr std::uint8_t ChunkBits = 0x1F;
constexpr std::uint8_t IdlePollBit = 0x40;
constexpr std::uint8_t ConnectionEndsBit = 0x80;
constexpr std::uint8_t EditBit = 0x20;

// How the link variant's link ends after the stream, by bits 7 and 5 of the third byte.
enum class LinkEnd {
    Quiet,   // the link gives up what the stream left unanswered; with nothing left, the
             // peer closes the connection
    Silence, // the user changes a gain, the peer answers nothing, the link gives up
    Closed,  // the peer closes the connection: the worker reads the end of the stream
    Reset,   // the peer resets the connection, then the user changes a gain: the worker's
             // write (or its read) fails
};

LinkEnd linkEndOf(std::uint8_t linkByte) {
    const bool ends = linkByte & ConnectionEndsBit;
    const bool edit = linkByte & EditBit;
    return ends ? (edit ? LinkEnd::Reset : LinkEnd::Closed)
                : (edit ? LinkEnd::Silence : LinkEnd::Quiet);
}

// The stream from the peer in chunks, then until the link has handled it.
void receiveThroughLink(TfmMain& m, LinkProcessor& link, std::span<const std::uint8_t> stream,
                        std::uint8_t linkByte) {
    if (linkByte & IdlePollBit) {
        // The idle poll goes out as the link's timer would send it (it waits for a reply
        // under the poll's own time-out, which the next frame's takes over).
        SessionTestAccess::exchangeSink(m.session()).SetLinkPollPause(0);
        link.OnPollTimer();
        SessionTestAccess::exchangeSink(m.session()).SetLinkTimeout(LinkTimeoutMs);
    }
    const std::size_t chunk = std::size_t(linkByte & ChunkBits) * 32 + 1; // 1 .. 993 bytes
    FuzzHarness::peerSend(stream, chunk);
    FuzzHarness::settleLink(SettleLimitMs);
}

// A change the user makes while the link ends: a gain, the parameter byte choosing channel
// and value.
void changeGain(TfmMain& m, std::uint8_t param) {
    m.model().SetGain(param % 8, std::uint16_t(param) * 2);
}

// Bytes that hold no frame, more than the five or fewer a read takes as the processor asking
// for the last frame again.
constexpr std::array<std::uint8_t, 6> LineNoise{};

// The scan dialog shows its report of a broken link once its timer has run.
void showReport() {
    FuzzHarness::runEventsUntil([] { return !fmNetwork->tmLinkBroken->isActive(); }, EndLimitMs);
}

// Ends the link as the third byte says, each way through its real path, and lets the window's
// report of what it left unanswered be built.
void endLink(TfmMain& m, std::uint8_t linkByte, std::uint8_t param) {
    DeviceSession& s = m.session();
    // The window closes a link that ended (the session then holds none).
    const auto ended = [] { return !FuzzHarness::netLink(); };
    const auto endedOrIdle = [] {
        const LinkProcessor* link = FuzzHarness::netLink();
        return !link || (!link->IsBusy() && link->QueuedFrames() == 0);
    };
    // Offline, the window takes no notice of a link's end; nothing is reported. A link the
    // stream ended already has its report on the way.
    if (ended() || (s.IsOnline() != 1 && !s.exchange().connecting())) {
        showReport();
        return;
    }
    // The chain's own time-out gives way to a short one, so that a give-up comes within the
    // input. The worker reads it before its next wait: a few bytes of line noise from the
    // peer end the wait it is in.
    SessionTestAccess::exchangeSink(s).SetLinkTimeout(EndTimeoutMs);
    if (FuzzHarness::peerSend(LineNoise, LineNoise.size()))
        FuzzHarness::runEventsUntil([] { return FuzzHarness::unreadBytes() == 0; }, EndLimitMs);
    switch (linkEndOf(linkByte)) {
    case LinkEnd::Quiet:
        FuzzHarness::runEventsUntil(endedOrIdle, EndLimitMs);
        break;
    case LinkEnd::Silence:
        changeGain(m, param);
        FuzzHarness::runEventsUntil(ended, EndLimitMs);
        break;
    case LinkEnd::Closed:
        FuzzHarness::peerClose(false);
        FuzzHarness::runEventsUntil(ended, EndLimitMs);
        break;
    case LinkEnd::Reset:
        FuzzHarness::peerClose(true);
        changeGain(m, param);
        // The main thread's events wait, so that the worker meets the reset (writing the
        // change or re-sending the frame in flight, or reading) before anything else runs.
        FuzzHarness::waitWithoutEvents(
            [] {
                const LinkProcessor* link = FuzzHarness::netLink();
                return !link || !link->IsOpen();
            },
            ResetWriteLimitMs);
        FuzzHarness::runEventsUntil(ended, EndLimitMs);
        break;
    }
    // A link still open ends as a processor that goes away ends it.
    if (!ended()) {
        FuzzHarness::peerClose(false);
        FuzzHarness::runEventsUntil(ended, EndLimitMs);
    }
    showReport();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzHarness::start(argc, argv, true, [](int ms) { return std::max(1, ms / TimerScale); });
    QObject::connect(&FuzzHarness::mainWindow().session(), &DeviceSession::linkBroken,
                     [] { ++linksBroken; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    TfmMain& m = FuzzHarness::mainWindow();
    FuzzHarness::resetMain();
    const bool throughLink = data[0] & 0x80;
    if (throughLink) FuzzHarness::openConnectedLink(LinkTimeoutMs);
    enterState(m, (data[0] & 0x7F) % StateCount, data[1]);

    const std::span<const std::uint8_t> stream(data + 3, size - 3);
    const int brokenBefore = linksBroken;
    if (throughLink) {
        // The start state may have ended the link already.
        if (LinkProcessor* link = FuzzHarness::netLink())
            receiveThroughLink(m, *link, stream, data[2]);
        endLink(m, data[2], data[1]);
        FuzzHarness::closeLink(); // joins the worker: no thread outlives the input
    } else {
        receiveDirect(m, stream, data[2]);
    }
    // The timers a reply may have started run their step once: the password prompt's delay
    // runs out as it does for the user.
    FuzzHarness::letUnlockPromptOpen(EndLimitMs);
    if (m.tmProcessShow->isActive()) m.tmProcessShowTimer();

    // A lost link ends every chain: nothing of one may be left behind.
    if (linksBroken != brokenBefore) {
        FuzzHarness::requireNoChainLeft("a chain outlived its link");
        FuzzHarness::require(m.isEnabled(), "the main window stayed disabled");
        FuzzHarness::require(!fmProcess || !fmProcess->isVisible(),
                             "the progress window outlived its chain");
        FuzzHarness::require(fmNetwork->lblScan->text().startsWith("Link Broken"),
                             "the scan dialog does not report the broken link: " +
                                 fmNetwork->lblScan->text().toStdString());
    }
    FuzzHarness::finishInput();
    return 0;
}
