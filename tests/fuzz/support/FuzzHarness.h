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
#include <functional>
#include <span>
#include <string>
#include <vector>

class RecordingEnvironment;
class QString;
class TfmMain;

namespace FuzzHarness {

// Enters a private network namespace (restarting the process when needed), then creates the
// application, the fuzz environment and, with mainWindow, the main window. A scale given
// shortens the program's intervals (the environment's timer scale), set before the forms
// and their timers are made.
void start(int* argc, char*** argv, bool mainWindow, std::function<int(int)> scale = {});

TfmMain& mainWindow();
RecordingEnvironment& environment();

// Returns the main window to an idle, offline state with no link and no chain running, and
// forgets what the environment recorded.
void resetMain();

// Opens an Ethernet link on the main window whose frames go nowhere (no connection is
// made), so a target can see whether anything was handed to the link; closeLink ends it.
// A timeoutMs above 0 replaces the reply time-out, so the time-out and re-send rules can
// act within one input.
LNetProc& openLink(int timeoutMs = 0);
// Opens an Ethernet link as openLink does, over a real TCP connection on loopback to the
// harness's own peer, which plays the processor: what it sends reaches the link through the
// device session's socket reads, and it can end the connection as a processor does.
LNetProc& openConnectedLink(int timeoutMs = 0);
// Closes the link, the connection and the peer's end of it.
void closeLink();
// The peer writes bytes in pieces of chunk bytes; false when the connection is gone.
bool peerSend(std::span<const std::uint8_t> bytes, std::size_t chunk);
// Bytes the peer sent that the session has not read yet.
int unreadBytes();
// The peer closes its end: an orderly close (the session reads the end of the stream), or with
// reset a connection reset, which fails the next write to it.
void peerClose(bool reset);
// The main window's Ethernet link, or nullptr.
LNetProc* netLink();

// Hands one received frame straight to the main window's reply handling, as a link's
// mailbox does; the one place the targets reach that handler.
void handleFrame(const BSTM& frame);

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

// Runs the main thread's events until the link has handed over what it was given and has
// no frame in flight or queued, or it closed, or limitMs passed; over a connected link, also
// until the session has read what the peer sent. The worker runs on its own thread, so what
// it reached by then may vary a little from run to run.
void settleLink(int limitMs);
// Runs the main thread's events until done() holds or limitMs passed; true when it holds.
bool runEventsUntil(const std::function<bool()>& done, int limitMs);
// Waits until done() holds or limitMs passed without running the main thread's events, so
// that what a worker does meanwhile comes before anything the main thread would do.
bool waitWithoutEvents(const std::function<bool()>& done, int limitMs);

// Writes bytes to a file of the process's own scratch folder and returns its path.
std::string writeScratchFile(const std::string& name, std::span<const std::uint8_t> bytes);

} // namespace FuzzHarness
