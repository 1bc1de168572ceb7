// The preset-file reader through File > Open, online with an Ethernet link open: the input
// is the file. A refused file leaves the model's image, the unit image and the information
// block as they were, sends nothing and says so; an accepted one is stored and streamed.
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/PresetFile.h"
#include "tests/fuzz/support/FuzzHarness.h"

#include <algorithm>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzHarness::start(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto [link, before] = FuzzHarness::openFileOnline("fuzz.prs", file, &TfmMain::OpenClick);
    TfmMain& m = FuzzHarness::mainWindow();

    PresetFileBody body{};
    const bool valid = ParsePresetFile(file, body).ok();
    const FuzzHarness::ModelSnapshot after = FuzzHarness::snapshot();
    if (!valid) {
        FuzzHarness::require(after == before, "a refused preset file changed the model");
        FuzzHarness::require(!link.IsBusy() && link.QueuedFrames() == 0,
                             "a refused preset file sent frames");
        FuzzHarness::require(m.session().exchange().presetFileSend() == 0,
                             "a refused preset file started its stream");
        FuzzHarness::require(FuzzHarness::shownModal("fmInformation"),
                             "a refused preset file was not reported");
    } else {
        const auto& image = m.model().GetImage();
        FuzzHarness::require(
            std::equal(body.begin(), body.end(), image.begin() + PresetFile::ImageOffset),
            "an accepted preset file was not stored");
        FuzzHarness::require(after.unitImage == before.unitImage &&
                                 after.unitInfo == before.unitInfo,
                             "a preset file changed the unit image");
        FuzzHarness::require(m.session().exchange().presetFileSend() ==
                                     DeviceExchange::PresetFileStreaming &&
                                 link.IsBusy(),
                             "an accepted preset file was not sent");
    }
    FuzzHarness::closeLink();
    return 0;
}
