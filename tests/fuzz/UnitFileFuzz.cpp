// The unit-file reader through File > Download, online with an Ethernet link open: the
// input is the file. A refused file leaves the model as it was, sends nothing, starts no
// chain and says so; an accepted one is downloaded: as the processor acknowledges each step,
// the link is handed the information block and every stored record's image of the parsed
// file, block by block, then the reset.
#include "app/TfmMain.h"
#include "device/CommandSink.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/McsCommands.h"
#include "device/PresetFile.h"
#include "tests/fuzz/support/FuzzHarness.h"

#include <cstdint>
#include <span>
#include <vector>

namespace {

constexpr int BlockBytes = 50; // image bytes per download block
constexpr int Blocks = 12;     // blocks of a record's image that go out

BSTM wire(const LCmd& frame) {
    return LCmd::BuildFrame(frame, Send::WireFrame);
}

// The frames the download of the file sends: the start, the information block, every
// block of each record that holds a stored preset for a slot the processor has, the reset.
std::vector<BSTM> downloadFrames(const UnitFileImage& file, std::uint8_t unit) {
    std::vector<BSTM> frames{wire(CM_MCS_CMD(unit, Mcs::MCS_DOWNLOAD_START)),
                             wire(CM_MCS_WRITE_EEPROM(unit, 1, 18, file.info.data() + 1))};
    for (const UnitFileRecord& rec : file.records) {
        if (rec[1] != UnitFile::StoredMarker || rec[0] < 1 || rec[0] > UnitFile::Records) continue;
        for (int b = 0; b < Blocks; ++b)
            frames.push_back(wire(CM_MCS_DOWNLOAD(unit, std::uint8_t(rec[0] - 1), std::uint8_t(b),
                                                  BlockBytes, rec.data() + 1 + BlockBytes * b)));
    }
    frames.push_back(wire(CM_MCS_MCU_RESET(unit)));
    return frames;
}

// The processor's side of the download: the start and the information block acknowledged,
// then each block's reply naming it. The link is never answered, so every frame stays in it.
void answerDownload(const std::vector<BSTM>& expected) {
    FuzzHarness::handleFrame(FuzzHarness::replyFrame(Mcs::MCS_ACK));
    FuzzHarness::handleFrame(FuzzHarness::replyFrame(Mcs::MCS_ACK));
    for (std::size_t i = 2; i + 1 < expected.size(); ++i) {
        const std::uint8_t block = std::uint8_t((i - 2) % Blocks);
        FuzzHarness::handleFrame(FuzzHarness::replyFrame(Mcs::REPLY_DOWNLOAD, {block}));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzHarness::start(argc, argv, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const auto [link, before] =
        FuzzHarness::openFileOnline("fuzz.unt", file, &TfmMain::DownloadClick);
    TfmMain& m = FuzzHarness::mainWindow();
    const FuzzHarness::ExchangeSignals& seen = FuzzHarness::exchangeSignals();

    UnitFileImage parsed;
    const bool valid = ParseUnitFile(file, parsed).ok();
    const FuzzHarness::ModelSnapshot after = FuzzHarness::snapshot();
    FuzzHarness::require(after == before,
                         "a unit file changed the current image or the information block");
    if (!valid) {
        FuzzHarness::require(FuzzHarness::linkFrames().empty() && !link.IsBusy(),
                             "a refused unit file sent frames");
        FuzzHarness::require(seen.progressStarted.empty(),
                             "a refused unit file started the download");
        FuzzHarness::requireNoChainLeft("a refused unit file left a chain");
        FuzzHarness::require(FuzzHarness::shownModal("fmInformation"),
                             "a refused unit file was not reported");
    } else {
        FuzzHarness::require(
            seen.progressStarted ==
                std::vector<DeviceExchange::Chain>{DeviceExchange::Chain::Download},
            "an accepted unit file did not start the download");
        const std::vector<BSTM> expected =
            downloadFrames(parsed, std::uint8_t(m.session().commands().GetDeviceId()));
        FuzzHarness::require(FuzzHarness::linkFrames() == std::vector<BSTM>{expected[0]},
                             "an accepted unit file's download did not start with its request");
        answerDownload(expected);
        FuzzHarness::require(FuzzHarness::linkFrames() == expected,
                             "the download did not send the parsed file's records");
        FuzzHarness::require(seen.progressClosed == 1, "the download's progress stayed open");
    }
    FuzzHarness::closeLink();
    FuzzHarness::finishInput();
    return 0;
}
