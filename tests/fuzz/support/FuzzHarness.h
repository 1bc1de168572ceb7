#pragma once
// What every fuzz target shares: one offscreen application with the main window, built
// once per process inside a private network namespace, and the checks that turn a broken
// promise into a crash libFuzzer keeps as a reproducer.
#include "device/Bstm.h"
#include "device/PresetBlock.h"
#include "device/PresetFile.h"
#include "device/links/LinkProcessor.h"
#include "session/DeviceExchange.h"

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

// Returns the main window to an idle, offline state with no link, no connection and no chain
// running, and forgets what the environment and the exchange's signals recorded.
void resetMain();

// Ends an input: back to the working folder the process started in (closing a link and the
// file dialogs move to the program's folder, as the program does), so that relative paths
// given to the fuzzer still hold.
void finishInput();

// Installs an Ethernet link on the main window over the session's connection, which is not
// made: frames handed to it stay there (linkFrames), so a target can see what was sent. A
// timeoutMs above 0 replaces the reply time-out, so the time-out and re-send rules can act
// within one input. closeLink ends it.
LinkProcessor& openLink(int timeoutMs = 0);
// Installs an Ethernet link as openLink does, over a real TCP connection on loopback to the
// harness's own peer, which plays the processor: what it sends reaches the link through the
// connection, and it can end the connection as a processor does.
LinkProcessor& openConnectedLink(int timeoutMs = 0);
// Drops the link (the chains stay, as a window that lost it has to end them) and closes the
// peer's end of the connection; the next resetMain closes the session's end.
void closeLink();
// The peer writes bytes in pieces of chunk bytes; false when the connection is gone.
bool peerSend(std::span<const std::uint8_t> bytes, std::size_t chunk);
// Bytes the peer sent that the session has not read yet.
int unreadBytes();
// The peer closes its end: an orderly close (the session reads the end of the stream), or with
// reset a connection reset, which fails the next write to it.
void peerClose(bool reset);
// The link the harness installed while it is still the main window's open link, else nullptr
// (the window closes a link that ended).
LinkProcessor* netLink();
// The frames the main window's open link holds without their reply, in the order they were
// handed over: the one in flight, then those waiting. None without a link.
std::vector<BSTM> linkFrames();

// Hands one received frame straight to the main window's reply handling, as a link's
// mailbox does; the one place the targets reach that handler.
void handleFrame(const BSTM& frame);
// A reply from the processor with the session's unit id.
BSTM replyFrame(std::uint8_t code, BSTM payload = {});

// What the exchange signalled since the last reset.
struct ExchangeSignals {
    std::vector<DeviceExchange::Chain> progressStarted;
    int progressMoved = 0;
    int progressAdvanced = 0;
    int progressClosed = 0;
    int progressSignals() const {
        return int(progressStarted.size()) + progressMoved + progressAdvanced + progressClosed;
    }
};
const ExchangeSignals& exchangeSignals();

// No chain is left half-run: the exchange names no operation whose later steps still wait,
// and an acknowledgement and a sync reply then move nothing on: the main window's open link
// (a quiet one is installed when none is open) is handed no frame and no progress moves.
// Fails with what otherwise.
void requireNoChainLeft(const std::string& what);

// Lets the password prompt's delay run out when a lock-status reply started it, so that the
// prompt opens as it does for the user.
void letUnlockPromptOpen(int limitMs);

// What a refused file must leave alone: the model's current image and information block.
struct ModelSnapshot {
    PresetImage image{};
    DeviceInfoBlock deviceInfo{};
    bool operator==(const ModelSnapshot&) const = default;
};
ModelSnapshot snapshot();

// A file reader driven through its menu command: the main window reset, online and connected
// with a quiet Ethernet link installed (openLink), the model's snapshot taken, bytes offered
// as the file the next open-file dialog returns (saved as name), then click run on the main
// window.
struct FileRun {
    LinkProcessor& link;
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
