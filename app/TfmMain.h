#pragma once
#include "device/Bstm.h"
#include "platform/OneShotTimer.h"
#include "services/DialogServices.h"
#include "services/EditorServices.h"
#include "services/ScanOwner.h"
#include "session/DeviceSession.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class BitmapButton;
class EditBox;
class LevelBar;
class LUnitControl;
class QtTranslations;
class TrackBar;
namespace LevelMeters {
struct MeterView;
}
class QAction;
class QLabel;
class QTimer;
class QComboBox;

// The editor's main window. Its members are spread over several source files by concern
// (shell, session, links, discovery, views, menus, files, strips, meters, diagram, editor
// services); the names are the program's own.
class TfmMain : public QMainWindow, public EditorServices, public DialogServices, public ScanOwner {
    Q_OBJECT
    // First, so that the members naming its state can refer to it.
    std::unique_ptr<DeviceSession> session_;

public:
    // The session is made here unless one is handed over (tests hand a recording one).
    explicit TfmMain(QWidget* parent = nullptr, std::unique_ptr<DeviceSession> session = nullptr);
    ~TfmMain() override;

    // ---- shell -------------------------------------------------------------------------
    // The session's device model, lives for the whole run.
    LUnitControl& model() const { return session_->model(); }
    QString Language = "English";   // "English" or "ChineseGB"
    std::uint8_t ExitConfirmed = 0; // 1 after the exit dialog's OK
    int LitChannel = 0;             // channel whose strip the block diagram lit

    // Looks a text up by key in the current language's table.
    QString Translate(const QString& key) const override;
    void ApplyLanguage();
    void ApplyLanguageToEditors();
    void ChineseSimplifiedClick();
    void EnglishClick();

    void FormCreate();
    void FormShow();
    void FormClose();
    // Hides the splash window when it is showing; set by the start-up routine.
    std::function<void()> SplashHook;
    // Run first when the main window is destroyed, after the link workers have ended and
    // before anything else goes; the start-up routine clears the forms' global pointers here.
    std::function<void()> DestroyHook;

    // Menu and button handlers.
    void OpenClick();
    void SaveClick();
    void UploadClick();
    void DownloadClick();
    void ExitClick();
    void NetworkSetupClick() override;
    void Rs232CodeClick();
    void AboutClick();
    void ChNameListClick();
    void TestToneClick();
    void LockClick();
    void LinkClick();
    void CopyClick();
    void rzbStoreClick();
    void rzbRecallClick();
    void rzbLinkClick();
    void rzbCopyClick();
    void rzbMenuLinkClick();

    // Controls found by their fixed names.
    QAction* menuItem(const QString& name) const;
    BitmapButton* button(const QString& name) const;
    QLabel* label(const QString& name) const;

    // ---- device session ---------------------------------------------------------------------
    // The device session: links, replies, chains and the model. The window shows what the
    // session and its exchange signal and asks them to act; the methods below are the
    // services the dialogs and editors are handed, and each hands over to the session.
    DeviceSession& session() const { return *session_; }

    // The scan dialog's link services; each open call says whether the link opened.
    bool OpenComLink() override;
    bool OpenUsbLink() override;
    bool OpenNetLink() override;
    void CloseLink() override;
    void RecheckHidDevice() override;
    void ActivateClientSocket() override;
    void EnableLinkButton() override;
    void ShowOnlineState();
    void CloseProgressWindow() override;
    bool HasHidDevice() const override;
    QString GetHidOpenError() const override;
    void SetComPortName(const QString& name) override;

    // The sink the windows hand frames to is the session's.
    void SendCommand(const LCmd& frame, int queueFlag, int mode);
    std::uint8_t GetDeviceId() const override;
    bool IsOnline() const override;
    std::uint32_t GetDeviceIp() const override;
    void SetExitConfirmed(int confirmed) override {
        ExitConfirmed = static_cast<std::uint8_t>(confirmed);
    }
    void CloseMainWindow() override { close(); }
    // Starts tmDisconnect (a running one goes on) for the open link: it closes that link once
    // a queued MCS_DISCONNECT has had its time to reach the wire.
    void StartDisconnect() override;
    void SetTrafficMonitorVisible(bool visible) override;
    // Ignores ids outside 1..254.
    void SetDeviceId(int id) override;
    void StorePreset(int slot, const std::uint8_t* name14) override;
    void RecallPreset(int preset) override;
    void UploadUnit();

    // ---- views and services ------------------------------------------------------------------
    void RefreshAll(LUnitControl& model);
    void RedrawDiagram() override;
    void ResetMeters();
    void rzbMuteClick(int ch);
    void SavePresetFile();
    void OpenPresetFile();
    // Reads a unit file and starts the download chain.
    void DownloadUnitFile();
    void ShowPresetLabels();
    void ShowReadFinished();
    // Runs the password prompt. A link that ends while it runs closes it, and the link's report
    // waits until the run has returned (showLinkEndReport).
    void ShowUnlockPrompt();
    // Lets the exchange know while the password prompt is on screen (once it exists).
    void watchUnlockPrompt();
    // The online link of that generation failed: it closes, with every window that asks about
    // it, and the scan dialog says so (showLinkEndReport). Nothing happens when that link is
    // no longer the open one (it ended already, or another link was opened since).
    void OnLinkBroken(std::uint64_t generation);
    void ExitQuestionCancelled();

    // ---- timers ---------------------------------------------------------------------------
    QTimer* tmMatrixDraw = nullptr;
    QTimer* tmSplashOff = nullptr;
    QTimer* tmStartConnect = nullptr;
    QTimer* tmLight = nullptr;
    QTimer* tmDisconnect = nullptr;
    QTimer* tmLinkBroken = nullptr;
    QTimer* tmComScan = nullptr;
    QTimer* tmProcessShow = nullptr; // runs for a chain: stopped when the chains are cleared
    QTimer* tmUpload = nullptr;      // runs for a chain: stopped when the chains are cleared
    QTimer* tmOpenDoc = nullptr;     // runs for a chain: stopped when the chains are cleared

    void tmMatrixDrawTimer();
    void tmSplashOffTimer();
    void tmStartConnectTimer();
    void tmDisconnectTimer();
    void tmLinkBrokenTimer();
    void tmComScanTimer();
    void tmOpenDocTimer();
    void tmLightTimer();
    void tmProcessShowTimer();
    void tmUploadTimer();

    // The session cleared its chains: what the window runs for them stops.
    void OnChainsCleared();

    // ---- gain strips, level meters and editor services -------------------------------------
    // Converters between EQ values and the processor's codes (no clamping), under the
    // program's names; the editors call display/Converters themselves.
    int QToCode(double q) const;
    int GainToCode(double dB) const;
    int FreqToCode(double hz) const;
    double CodeToFreq(int code) const;
    double CodeToGain(int code) const;
    // Text as the processor's narrow ANSI (GBK) bytes; the caller owns the copy.
    std::string WideToAnsi(const QString& text) const;

    // Online: asks the processor to copy src to dst (and, with refresh, re-reads everything
    // on its acknowledgement). Offline: copies in the model into every channel of dst's
    // group, then with refresh reloads every view. Equal or invalid channels do nothing.
    void CopyChannel(int src, int dst, bool refresh) override;
    // Online: re-reads the processor's whole state; offline: reloads every view.
    void ReloadParameters() override;
    void SetLinkMask(int ch, int mask) override;
    int GetLinkGroup(int ch) const override;
    // Mark the editors of ch's link group (ch's own included) for reloading on activation.
    void MarkLinkedPeqIn(std::uint8_t ch) override;
    void MarkLinkedPeqOut(std::uint8_t ch) override;
    void MarkLinkedComp(std::uint8_t ch) override;
    void MarkLinkedGate(std::uint8_t ch) override;
    // Change one field of a compressor (p: a CompParam) or gate (p: a GateParam) record, both
    // in services/DynamicsParams.h, then store and send it; nothing is stored while the
    // session's bulk update is set.
    void SetCompParam(int ch, int p, int v) override;
    void SetGateParam(int ch, int p, int v) override;

    // Strip handlers; each serves the control of all eight channels (Tag = channel).
    void isGainInAChange(TrackBar* fader);
    void edGainInAKeyDown(EditBox* edit, int key);
    void edGainInAExit(EditBox* edit);
    void rzbPhaseInAClick(BitmapButton* button);
    void rzbMuteInAClick(BitmapButton* button);
    // Show a value on every strip of ch's link group.
    void MirrorGain(std::uint8_t ch, int position);
    void MirrorMute(std::uint8_t ch, int down);
    void MirrorPolarity(std::uint8_t ch, int down);

    // A strip's controls by channel 0..7; null for another channel (and for the limit lamp
    // of an input).
    TrackBar* gainFader(int ch) const;
    EditBox* gainEdit(int ch) const;
    BitmapButton* phaseButton(int ch) const;
    BitmapButton* muteButton(int ch) const;
    LevelBar* levelBar(int ch) const;
    LevelBar* limitLamp(int ch) const;

    // Reply 64: the eight levels and the limit mask onto the meters. A short reply is ignored
    // and the meters keep their last reading.
    void OnLevelsReply(const BSTM& payload);

private:
    enum class EditorFamily { PeqIn, PeqOut, Comp, Gate };
    // The current preset's number and name above the strips.
    void showPresetLabels(const LUnitControl& model);
    void buildStrips(QWidget* client);
    void showStrip(int ch, const LUnitControl& model);
    void typedGain(EditBox* edit);
    void showPhaseLabel(int ch, bool down);
    void showMeters(const LevelMeters::MeterView& view);
    // Hooks for the windows that show the same data: the gate, compressor, EQ, delay and
    // matrix editors, the link selection and test-signal dialogs and the block diagram.
    void loadEditorViews(LUnitControl& model);
    void showDiagramViews();
    void loadDialogViews(LUnitControl& model);
    void showEditorMeters(const LevelMeters::MeterView& view, bool reset);
    void markEditor(EditorFamily family, int ch);
    void markLinked(EditorFamily family, int ch);

    // Context of the strip connections: it goes with the members, so no handler runs while
    // the window's children are destroyed.
    std::unique_ptr<QObject> stripsContext_ = std::make_unique<QObject>();

public:
    // ---- discovery and the device address ------------------------------------------------
    QComboBox* rzcIpAddress = nullptr; // hidden: the discovered addresses, ascending

    void buildNetControls(QWidget* client);
    // A datagram from sender (dotted): a discovery reply unless it is one of the PC's own.
    void IdUDPServerUDPRead(const QByteArray& data, const QString& sender);
    void rzcIpAddressChange();
    void rzbIpScanClick();
    void SetDeviceIp(std::uint32_t value) override;
    // Lets an open ID/IP dialog follow the device address.
    void ShowCurrentIp();

    // ---- block diagram ----
    // The channel names of the model on the diagram's name labels (8 bytes up to the first
    // NUL, decoded from GBK).
    void ShowChannelNames();
    // Shows the name on the channel's label, then stores it (NUL-padded to 8 bytes, longer
    // names cut) and sends it through the model.
    void SetChannelName(int ch, std::span<const std::uint8_t> name) override;
    // The channel's 8 name bytes inside the model; no terminator when the name fills all 8.
    const std::uint8_t* GetChannelName(int ch) const override;
    // Click handlers of the diagram's labels; each does nothing unless sender is a diagram
    // label, whose tag is the channel.
    void lbMatrixGainInAClick(QObject* sender);   // GAIN, POL of the inputs: strip jump
    void lbMatrixGainOut1Click(QObject* sender);  // GAIN, POL, MUTE of the outputs: strip jump
    void lbMatrixMuteInAClick(QObject* sender);   // GATE: the input's gate window
    void lbMatrixPeqOut1Click(QObject* sender);   // HP, LP, PEQ, XOVER: the channel's EQ window
    void lbMatrixCompOut1Click(QObject* sender);  // COMP: the output's compressor window
    void lbMatrixDelayOut1Click(QObject* sender); // DELAY: the output delay window
    void lbMatrixChNameInAClick(QObject* sender); // a name label: the channel-name dialog
    void pbMatrixClick();
    // Both source buttons of output ch (2..7); the button's tag is its bit in the output's
    // matrix word, which is stored and sent through the model.
    void rzbMatrixSelInAOut1Click(QObject* sender, int ch);
    QTimer* tmMatrix = nullptr; // never enabled
    void tmMatrixTimer();

private:
    void buildDiagram(QWidget* client);
    // Lights ch's strip and focuses its fader; tmLight restores the strip.
    void jumpToStrip(int ch);

public:
    // ---- panel lock and test signal ----
    // The test-signal indicator (lbInSource, ledInSource) from the model's test mode; an
    // unknown mode leaves it as it is.
    void ShowTestSignal() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildHeader(QWidget* client);
    void buildTimers();
    void languageClick(QAction* item);
    void progressShowModal();
    void progressShowModeless();
    // The progress window a chain starts: its status text and how it is shown.
    void progressStart(DeviceExchange::Chain chain, int maximum);
    void connectSession();
    QTimer* makeTimer(const char* name, int ms, void (TfmMain::*handler)());
    void showInformation(const QString& key);
    // Offline (also in demo): says "You Must Connect First !!" and returns true, so that a
    // request that needs the processor stops before any of its dialogs opens.
    bool mustConnectFirst();
    // The progress window of the running chain.
    void progressSetUp(const QString& statusKey, int maximum);
    void progressPosition(int position);
    void progressAdvance();
    void progressClose();
    // Runs the scan dialog modally unless it runs already (a second run of one dialog is
    // refused as a recursive call).
    void runScanDialog();

    // After the main window's first paint, while the program is idle: the work that every EQ
    // window's first show would otherwise do first, one short step per run of a zero-interval
    // timer (which fires only once the window system's events are handled). Notes
    // "PrepareEditors" in the start-up record when it is done.
    void prepareEditorsTimer();
    // ---- closing the link at Offline and Exit (app/TfmMain_Closing.cpp)
    // The session starts to drain the link.
    void startDrain();
    // Lets the link drain (the session's StartDrain, unless this link drains or has drained)
    // and returns the report of its unsettled changes, asked before the caller closes the
    // link.
    QString drainLink();
    // After the link closed: names what it ended with unsettled, when anything.
    void tellUnsettledAtClose(const QString& unsettled);
    // Waits in a loop of its own, which takes no input, until the drain has ended; a
    // progress window shows when that takes longer than a moment.
    void waitForDrain();
    // The report of the open link's unsettled changes; empty when none.
    QString unsettledText() const;
    void drainMoved(int done, int total);

    std::unique_ptr<QtTranslations> qtTexts_; // Qt's own texts in the program's language
    bool shown_ = false;
    QTimer* prepareEditors_ = nullptr;
    std::vector<std::function<void()>> preparation_; // its steps still to run
    bool progressOpen_ = false; // a chain's progress window may be shown [chain]
    // Holds the user's input from a chain's start until its progress window shows a moment
    // later; null while none is held.
    std::unique_ptr<QObject> inputHold_;

    // The scan dialog's runs.
    bool scanDialogRunning_ = false; // inside the scan dialog's modal run
    bool scanDialogAgain_ = false;   // it was asked for while its run was ending
    // A broken link's report waits for the exit question, or for the run of a window of that
    // link to return (the scan dialog run inside it would keep it on the stack, and a new
    // connect could not run the password prompt again).
    bool linkBrokenWaiting_ = false;
    bool unlockPromptRuns_ = false; // inside the password prompt's modal run
    // Closes the windows that ask about the open link (the password prompt and its boxes, the
    // lock set-up): their answers must not reach the link a later connect opens.
    void closeLinkWindows();
    // Runs the scan dialog with a broken link's report, or lets it wait (linkBrokenWaiting_).
    void showLinkEndReport();
    // The links the running tmLinkBroken and tmDisconnect were started for: a timer left from
    // a link that ended since does nothing.
    std::uint64_t linkBrokenGeneration_ = 0;
    std::uint64_t disconnectGeneration_ = 0;

    // The drain at Offline and Exit.
    bool drainWaiting_ = false;          // inside waitForDrain
    bool drainProgressShown_ = false;    // its progress window is up
    std::int64_t drainStartedMs_ = 0;    // Environment clock
    int drainDone_ = 0, drainTotal_ = 0; // frames out of those held when it began
};
