// The receive path: any byte stream from the processor, cut into frames by the frame
// assembler and handed to the main window's reply handling, in whatever state a chain left
// the window. Input: a start-state byte, a parameter byte for that state, a byte choosing
// the assembler's mode and the chunk size, then the received bytes.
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
#include "tests/fuzz/support/FuzzEnvironment.h"
#include "tests/fuzz/support/FuzzHarness.h"
#include "tests/fuzz/support/ReceiveStates.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

namespace {

constexpr std::uint8_t StoredName[Preset::NameSize + 1] = "FUZZ PRESET   ";

// A unit file holding the presets the parameter's bits choose, written by the model's own
// writer, and a preset file of the current image.
std::string unitFileFor(TfmMain& m, std::uint8_t used) {
    for (int bit = 0; bit < 8; ++bit)
        if (used & (1u << bit)) m.Model->SetPresetUsed(bit * 3 + 1);
    return FuzzHarness::writeScratchFile("receive.unt", m.Model->BuildUnitFile());
}

std::string presetFile(TfmMain& m) {
    BSTM bytes = m.Model->SerializePreset();
    bytes.push_back(0x0D);
    bytes.push_back(0x0A);
    return FuzzHarness::writeScratchFile("receive.prs", bytes);
}

void enterState(TfmMain& m, int state, std::uint8_t param) {
    FuzzEnvironment& env = FuzzHarness::environment();
    m.session().Online = state == Offline || state == Connecting ? 0 : 1;
    m.session().Connected = m.session().Online;
    switch (state) {
    case Connecting:
        m.session().Connecting = 1;
        break;
    case RecallRunning:
        m.RecallPreset(param % 31);
        break;
    case StoreRunning:
        m.StorePreset(param % 30, StoredName);
        break;
    case UploadRunning:
        m.Model->SetPresetUsed(param % 30);
        m.UploadUnit();
        break;
    case DownloadRunning:
        env.openPath = QString::fromStdString(unitFileFor(m, param));
        m.DownloadClick();
        break;
    case PresetStreamRunning:
        env.openPath = QString::fromStdString(presetFile(m));
        m.OpenClick();
        break;
    case UnlockPromptPending:
        m.session().OnLinkFrame(FuzzHarness::reply(std::uint8_t(m.session().DeviceId),
                                                   Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}),
                                0);
        break;
    case RereadRunning:
        m.ReloadParameters();
        break;
    default:
        break;
    }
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
    enterState(m, data[0] % StateCount, data[1]);

    const auto mode = static_cast<FrameAssembler::Mode>(data[2] % 3);
    const std::size_t chunk = std::size_t(data[2] / 3) % 64 + 1;
    FrameAssembler assembler(mode);
    const std::span<const std::uint8_t> stream(data + 3, size - 3);
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const auto piece = stream.subspan(at, std::min(chunk, stream.size() - at));
        for (const BSTM& frame : assembler.push(piece)) {
            FuzzHarness::require(frame.size() <= std::size_t(LinkLimits::MaxFrameBytes) ||
                                     mode == FrameAssembler::Mode::Raw64,
                                 "the assembler delivered an over-long frame");
            if (mode == FrameAssembler::Mode::Serial)
                m.session().LogComRead(frame.data(), int(frame.size()));
            m.session().OnLinkFrame(frame, 0);
        }
        FuzzHarness::require(assembler.buffered() <= std::size_t(LinkLimits::MaxFrameBytes),
                             "the assembler holds more than one frame");
    }
    // The timers a reply may have started run their step once.
    if (m.session().tmUnlockPrompt->isActive()) m.session().tmUnlockPromptTimer();
    if (m.tmProcessShow->isActive()) m.tmProcessShowTimer();

    // A lost link ends every chain: nothing of one may be left behind.
    if (m.session().Online == 1) {
        m.session().OnLinkNotify(LinkNotify::LINK_NO_REPLY);
        FuzzHarness::require(m.session().AckAction == DeviceSession::AckNone &&
                                 m.session().PresetFileSend == 0 && m.session().UploadSlot == 0 &&
                                 m.session().DownloadSlot == 0,
                             "a chain outlived its link");
        FuzzHarness::require(m.isEnabled(), "the main window stayed disabled");
        FuzzHarness::require(!fmProcess || !fmProcess->isVisible(),
                             "the progress window outlived its chain");
    }
    return 0;
}
