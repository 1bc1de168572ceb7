// The preset-file reader through File > Open, online with an Ethernet link open: the input
// is the file. A refused file leaves the model's image and the information block as they
// were, sends nothing, starts no chain and says so; an accepted one is stored and streamed:
// the link is handed the file's link masks that differ from those the model held, then the
// file's preset from its name on, then the sync that ends the stream.
#include "app/TfmMain.h"
#include "device/ChannelLayout.h"
#include "device/CommandSink.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "device/PresetBlock.h"
#include "device/PresetFile.h"
#include "tests/fuzz/support/FuzzHarness.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzHarness::start(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto [link, before] = FuzzHarness::openFileOnline("fuzz.prs", file, &TfmMain::OpenClick);
    TfmMain& m = FuzzHarness::mainWindow();
    const FuzzHarness::ExchangeSignals& seen = FuzzHarness::exchangeSignals();
    const std::vector<BSTM> frames = FuzzHarness::linkFrames();

    PresetFileBody body{};
    const bool valid = ParsePresetFile(file, body).ok();
    const FuzzHarness::ModelSnapshot after = FuzzHarness::snapshot();
    if (!valid) {
        FuzzHarness::require(after == before, "a refused preset file changed the model");
        FuzzHarness::require(frames.empty() && !link.IsBusy(), "a refused preset file sent frames");
        FuzzHarness::require(seen.progressStarted.empty(),
                             "a refused preset file started its stream");
        FuzzHarness::requireNoChainLeft("a refused preset file left a chain");
        FuzzHarness::require(FuzzHarness::shownModal("fmInformation"),
                             "a refused preset file was not reported");
    } else {
        const auto& image = m.model().GetImage();
        FuzzHarness::require(
            std::equal(body.begin(), body.end(), image.begin() + PresetFile::ImageOffset),
            "an accepted preset file was not stored");
        FuzzHarness::require(after.deviceInfo == before.deviceInfo,
                             "a preset file changed the information block");
        FuzzHarness::require(
            seen.progressStarted ==
                std::vector<DeviceExchange::Chain>{DeviceExchange::Chain::PresetFile},
            "an accepted preset file did not start its stream");
        const std::uint8_t unit = std::uint8_t(m.session().commands().GetDeviceId());
        const BSTM name = LCmd::BuildFrame(
            CM_MCS_PRESETNAME(unit, image.data() + Preset::NameOffset), Send::WireFrame);
        const BSTM sync = LCmd::BuildFrame(CM_MCS_CMD(unit, Mcs::MCS_SYNC), Send::WireFrame);
        std::vector<BSTM> masks;
        for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
            const std::uint8_t mask = image[std::size_t(Preset::LinkMaskOffset(ch))];
            if (mask != before.image[std::size_t(Preset::LinkMaskOffset(ch))])
                masks.push_back(LCmd::BuildFrame(
                    CM_MCS_CMD(unit, Mcs::MCS_LINK_MASK, std::uint8_t(ch), mask), Send::WireFrame));
        }
        const std::size_t k = masks.size();
        FuzzHarness::require(frames.size() > k + 4 &&
                                 std::equal(masks.begin(), masks.end(), frames.begin()) &&
                                 frames[k] == name && frames[k + 1] == name &&
                                 frames[frames.size() - 2] == sync && frames.back() == sync,
                             "an accepted preset file was not sent");
    }
    FuzzHarness::closeLink();
    FuzzHarness::finishInput();
    return 0;
}
