#pragma once
// What every fuzz target shares: one offscreen application with the main window, built
// once per process inside a private network namespace, and the checks that turn a broken
// promise into a crash libFuzzer keeps as a reproducer.
#include "device/Bstm.h"
#include "device/PresetBlock.h"
#include "device/PresetFile.h"
#include "device/links/LNetProc.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class FuzzEnvironment;
class QString;
class TfmMain;

namespace FuzzHarness {

// Enters a private network namespace (restarting the process when needed), then creates the
// application, the fuzz environment and, with mainWindow, the main window.
void start(int* argc, char*** argv, bool mainWindow);

TfmMain& mainWindow();
FuzzEnvironment& environment();

// Returns the main window to an idle, offline state with no link and no chain running, and
// forgets what the environment recorded.
void resetMain();

// Opens an Ethernet link on the main window whose frames go nowhere (no connection is
// made), so a target can see whether anything was handed to the link; closeLink ends it.
LNetProc& openLink();
void closeLink();

// What a refused file must leave alone: the model's current image and information block,
// and the main window's unit image and its information block.
struct ModelSnapshot {
    PresetImage image{};
    DeviceInfoBlock deviceInfo{};
    std::vector<UnitFileRecord> unitImage;
    DeviceInfoBlock unitInfo{};
    bool operator==(const ModelSnapshot&) const = default;
};
ModelSnapshot snapshot();

// A file reader driven through its menu command: the main window reset, online and connected
// with an Ethernet link open, the model's snapshot taken, bytes offered as the file the next
// open-file dialog returns (saved as name), then click run on the main window.
struct FileRun {
    LNetProc& link;
    ModelSnapshot before;
};
FileRun openFileOnline(const std::string& name, std::span<const std::uint8_t> bytes,
                       void (TfmMain::*click)());

// Whether the dialog of that objectName was run modally since the last reset.
bool shownModal(const QString& objectName);

// Prints what and aborts when ok is false.
void require(bool ok, const std::string& what);

// A reply frame of the processor: its unit id in byte 2, as the processor sends it.
BSTM reply(std::uint8_t unit, std::uint8_t code, const BSTM& payload);

// Writes bytes to a file of the process's own scratch folder and returns its path.
std::string writeScratchFile(const std::string& name, std::span<const std::uint8_t> bytes);

} // namespace FuzzHarness
