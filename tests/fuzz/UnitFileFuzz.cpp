// The unit-file reader through File > Download, online with an Ethernet link open: the
// input is the file. A refused file leaves the model, the unit image and the information
// block as they were, sends nothing and says so; an accepted one starts the download.
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "device/PresetFile.h"
#include "tests/SessionTestAccess.h"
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
    const auto [link, before] =
        FuzzHarness::openFileOnline("fuzz.unt", file, &TfmMain::DownloadClick);
    TfmMain& m = FuzzHarness::mainWindow();

    UnitFileImage parsed;
    const bool valid = ParseUnitFile(file, parsed).ok();
    const FuzzHarness::ModelSnapshot after = FuzzHarness::snapshot();
    FuzzHarness::require(after.image == before.image && after.deviceInfo == before.deviceInfo,
                         "a unit file changed the current image or the information block");
    if (!valid) {
        FuzzHarness::require(after == before, "a refused unit file changed the unit image");
        FuzzHarness::require(!link.IsBusy() && link.QueuedFrames() == 0,
                             "a refused unit file sent frames");
        FuzzHarness::require(m.session().exchange().ackAction() == DeviceExchange::AckNone &&
                                 m.session().exchange().downloadSlot() == 0,
                             "a refused unit file started the download");
        FuzzHarness::require(FuzzHarness::shownModal("fmInformation"),
                             "a refused unit file was not reported");
    } else {
        FuzzHarness::require(std::equal(parsed.records.begin(), parsed.records.end(),
                                        SessionTestAccess::UnitImage(m.session()).begin()) &&
                                 SessionTestAccess::UnitFileInfo(m.session()) == parsed.info,
                             "an accepted unit file was not taken");
        FuzzHarness::require(m.session().exchange().downloadSlot() == 1 && link.IsBusy(),
                             "an accepted unit file did not start the download");
    }
    FuzzHarness::closeLink();
    return 0;
}
