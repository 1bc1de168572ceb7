#pragma once
#include "app/LastFrameStore.h"
#include "app/TrafficLineQueue.h"
#include "device/Bstm.h"
#include "device/CommandSink.h"
#include "device/PresetFile.h"
#include "device/links/LCommProc.h"
#include "device/links/LNetProc.h"
#include "device/links/LUsbProc.h"
#include "device/links/LinkOwner.h"
#include "platform/OneShotTimer.h"
#include "services/DialogServices.h"
#include "services/EditorServices.h"
#include "services/ScanOwner.h"

#include <QMainWindow>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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
class QUdpSocket;
class TcpClientSocket;
class HidDeviceHandle;
class HidBackend;
struct HidDeviceInfo;

// The editor's main window. Its members are spread over several source files by concern
// (shell, exchange, transfers, services, strips, meters); the names are the program's own.
class TfmMain : public QMainWindow,
                public CommandSink,
                public EditorServices,
                public DialogServices,
                public LinkOwner,
                public ScanOwner {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
    ~TfmMain() override;

    // ---- shell -------------------------------------------------------------------------
    LUnitControl* Model = nullptr; // the device parameter model, lives for the whole run
    LUnitControl* GetModel() const { return Model; }
    QString Language = "English";   // "English" or "ChineseGB"
    std::uint8_t ExitConfirmed = 0; // 1 after the exit dialog's OK
    std::uint8_t Connected = 0;     // 1 after a successful identity check
    std::uint8_t Online = 0;        // 1 from the connect reply until failure or disconnect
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
    void rzbIpScanClick();

    // Controls found by their fixed names.
    QAction* menuItem(const QString& name) const;
    BitmapButton* button(const QString& name) const;
    QLabel* label(const QString& name) const;

    // ---- device exchange ------------------------------------------------------------------
    int DeviceId = 1;            // unit id in every frame, 1..254
    std::uint32_t DeviceIp = 0;  // processor's IPv4 address, first octet in the lowest byte
    std::uint8_t Connecting = 0; // 1 from opening a link until reply 16
    std::uint8_t BulkUpdate = 0; // while 1, setters and change handlers send nothing
    // What the next MCS_ACK triggers (AckAction); a plain acknowledgement carries nothing.
    enum AckStep : int {
        AckNone = 0,
        AckRecallRead = 1,       // a recall was acknowledged: read the parameters
        AckStoreSend = 2,        // the name was stored: store the preset
        AckReadStoredPreset = 4, // a stored preset was selected: read its blocks
        AckDownloadRecord = 5,   // the next unit-file record goes out
        AckReread = 6,           // the full re-read of the processor's parameters
        AckUnlockPending = 8,    // set by the lock-status reply until the password prompt opens
        AckStoreDone = 9,        // the store finished: restart the meters
        AckDownloadInfo = 10,    // the unit file's info block was written
    };
    int AckAction = AckNone; // what the next MCS_ACK triggers [chain]
    int CurrentPreset = 0;   // 0 = F00, n = Un
    QString ComPortName;     // the connected serial port's name

    // The open link; at most one is set. Services take ComLink, then UsbLink, then NetLink.
    std::unique_ptr<LCommProc> ComLink;
    std::unique_ptr<LUsbProc> UsbLink;
    std::unique_ptr<LNetProc> NetLink;

    std::shared_ptr<HidDeviceHandle> HidDevice; // the processor's HID device when one is held
    // When no processor is held but one is listed on USB that cannot be opened: why (the
    // system's words, "Permission denied" without the udev rule); else empty.
    QString HidOpenError;

    // Opening and closing links (the scan dialog drives them).
    void OpenComLink() override;
    void OpenUsbLink() override;
    void OpenNetLink() override;
    void CloseLink() override;
    // Closes every open link processor, letting a queued disconnect reach the wire first.
    void CloseAllLinks();
    void RecheckHidDevice() override;
    void ActivateClientSocket() override;
    void DeactivateClientSocket();
    void EnableLinkButton() override;
    void ShowOnlineState();
    void CloseProgressWindow() override;
    bool HasHidDevice() const override { return HidDevice != nullptr; }
    QString GetHidOpenError() const override { return HidOpenError; }
    void SetComPortName(const QString& name) override { ComPortName = name; }
    void GetLocalAddress();
    void SendDiscovery();

    // Serialises the frame and hands it to the open link; dropped without a link.
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override;
    bool IsBulkUpdate() const override { return BulkUpdate != 0; }
    std::uint8_t GetDeviceId() const override { return static_cast<std::uint8_t>(DeviceId); }
    bool IsOnline() const override { return Online != 0; }
    std::uint32_t GetDeviceIp() const override { return DeviceIp; }
    bool GetBulkUpdate() const { return BulkUpdate != 0; }
    void SetBulkUpdate(int flag) { BulkUpdate = flag != 0 ? 1 : 0; }
    void SetExitConfirmed(int confirmed) override {
        ExitConfirmed = static_cast<std::uint8_t>(confirmed);
    }
    void CloseMainWindow() override { close(); }
    // Starts tmDisconnect (a running one goes on): it closes the link once a queued
    // MCS_DISCONNECT has had its time to reach the wire.
    void StartDisconnect() override;
    void SetTrafficMonitorVisible(bool visible) override { TrafficMonitorVisible = visible; }

    void SetLinkTimeout(int ms);
    void SetLinkRetries(int count);
    void SetLinkPollPause(std::uint8_t pause);
    // Ignores ids outside 1..254.
    void SetDeviceId(int id) override;

    // A frame from the open link (main thread, one at a time). A reply too short for its
    // handler ends that handler and its chain cleanly with an error shown.
    void OnLinkFrame(const BSTM& frame, std::uint32_t replyMs) override;
    // A failure notice from the open link; notices of an older link are ignored.
    void OnLinkNotify(int code, int argument, std::uint64_t generation) override;
    void OnLinkNotify(int code);
    void DispatchFrame(const BSTM& frame);
    // Traffic lines and the USB and Ethernet writers.
    void LogComWrite(const std::uint8_t* bytes, int n) override;
    void LogComRead(const std::uint8_t* bytes, int n) override;
    void UsbWriteReport(const std::uint8_t* frame, int length) override;
    void NetWrite(const std::uint8_t* frame, int n) override;

    void OnConnectReply();
    void OnIdentifyReply(const BSTM& payload);
    void OnLockStatusReply(const BSTM& payload);

    // ---- multi-step transfers -------------------------------------------------------------
    // Members marked [chain] hold a running multi-step exchange; ClearPendingChains must
    // reset each of them.
    static constexpr int PresetFileStreaming = 12; // PresetFileSend while a file streams
    int PresetFileSend = 0; // PresetFileStreaming while a preset file streams out [chain]
    int UploadSlot = 0;     // stored preset being read during an upload, 31 when done [chain]
    int DownloadSlot = 0;   // unit-file record being written during a download [chain]
    static constexpr int UnitImageRecords = UnitFile::Records + 1; // the 31st stays empty
    static constexpr int DownloadImageBytes = 600; // image bytes 0..599 of a record go out
    static constexpr int DownloadBlockBytes = 50;  // image bytes per CM_MCS_DOWNLOAD block
    static constexpr int DownloadBlocks =
        DownloadImageBytes / DownloadBlockBytes; // blocks 0..11 of a record
    std::array<UnitFileRecord, UnitImageRecords>
        UnitImage{};                // records of an opened unit file; the 31st stays empty
    DeviceInfoBlock UnitFileInfo{}; // its DeviceInfoBlock
    std::array<std::uint8_t, DownloadBlockBytes> DownloadBlock{}; // CM_MCS_DOWNLOAD data
    // The data reply a chain waits for: its code and the index, block or slot it names.
    // The link re-sends a request that timed out, so the processor may answer twice; a
    // reply that is not the awaited one (a late duplicate, a stray) is ignored. Code 0: no
    // chain waits for data (it waits for an acknowledgement, or none runs).
    struct AwaitedReply {
        int code = 0;
        int index = -1;
    };
    AwaitedReply Awaited; // [chain]

    void StorePreset(int slot, const std::uint8_t* name14) override;
    void RecallPreset(int preset) override;
    void UploadUnit();
    void DownloadUnit();
    void SelectStoredPreset(int n);
    void DownloadNextRecord(int record);

    void OnAck();
    void OnSyncReply();
    void OnPresetFlagsReply(const BSTM& payload);
    void OnCurrentPresetReply(std::uint8_t preset);
    void OnPresetNameReply(const BSTM& payload);
    void OnParamBlockReply(const BSTM& payload);
    void OnStoredBlockReply(const BSTM& payload);
    void OnDownloadReply(const BSTM& payload);
    void OnEepromReply(const BSTM& payload);

    // ---- views and services ------------------------------------------------------------------
    void RefreshAll(LUnitControl* model);
    void RedrawDiagram() override;
    void StopMeters();
    void StartMeters();
    void ResetMeters();
    void rzbMuteClick(int ch);
    void SavePresetFile();
    void OpenPresetFile();
    // Reads a unit file and starts the download chain.
    void DownloadUnitFile();
    void ShowPresetLabels();
    void ShowReadFinished();
    void ShowUnlockPrompt();

    // ---- timers ---------------------------------------------------------------------------
    QTimer* tmMatrixDraw = nullptr;
    QTimer* tmSplashOff = nullptr;
    QTimer* tmStartConnect = nullptr;
    QTimer* tmLight = nullptr;
    QTimer* tmInLevelDet = nullptr;
    QTimer* tmDisconnect = nullptr;
    QTimer* tmLinkBroken = nullptr;
    QTimer* tmComScan = nullptr;
    QTimer* tmUnlockPrompt = nullptr; // [chain]
    QTimer* tmProcessShow = nullptr;  // [chain]
    QTimer* tmUpload = nullptr;       // [chain]
    QTimer* tmOpenDoc = nullptr;      // [chain]

    void tmMatrixDrawTimer();
    void tmSplashOffTimer();
    void tmStartConnectTimer();
    void tmInLevelDetTimer();
    void tmDisconnectTimer();
    void tmLinkBrokenTimer();
    void tmComScanTimer();
    void tmOpenDocTimer();
    void tmLightTimer();
    void tmProcessShowTimer();
    void tmUploadTimer();
    void tmUnlockPromptTimer();

    // Clears every pending multi-step state when a link closes, so that no stale step
    // runs on the next connection: every member marked [chain] in this header.
    void ClearPendingChains();

    // ---- gain strips, level meters and editor services -------------------------------------
    // Converters between the EQ editors' values and the processor's codes (no clamping).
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
    // Change one field of a compressor (p: 0 threshold, 1 attack, 2 release, 3 ratio, 4 knee)
    // or gate (p: 0 threshold, 1 attack, 2 release, 3 hold) record, then store and send it;
    // nothing is stored while BulkUpdate is set.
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
    // ---- ethernet link and discovery -----------------------------------------------------
    TcpClientSocket* ClientSocket = nullptr; // the TCP connection to the processor's port 9761
    QUdpSocket* IdUDPServer = nullptr;       // discovery broadcast and replies; never on port 30303
    QComboBox* rzcIpAddress = nullptr;       // hidden: the discovered addresses, ascending
    QString LocalIp;                         // the PC's IPv4 address, dotted
    QString Broadcast;                       // LocalIp with its last octet 255
    // Appends a line to the traffic monitor; unset until the monitor exists.
    std::function<void(const QString&)> TrafficSink;

    void buildNetControls(QWidget* client);
    // The client socket's port and address and the default device address, at creation.
    void PrepareClientSocket();
    void ClientSocketRead();
    void ClientSocketConnecting();
    void ClientSocketConnect();
    // Socket errors are neither shown nor raised: the code is set to 0.
    void ClientSocketError(int& errorCode);
    // A datagram from sender (dotted): a discovery reply unless it is one of the PC's own.
    void IdUDPServerUDPRead(const QByteArray& data, const QString& sender);
    void rzcIpAddressChange();
    void SetDeviceIp(std::uint32_t value) override;
    // Lets an open ID/IP dialog follow the device address.
    void ShowCurrentIp();
    // The address the client socket connects to, dotted.
    QString ClientSocketAddress() const;
    // Main thread: hands a traffic line to the monitor, while it is visible or when always.
    void AddTrafficLine(const QString& line, bool always = false);
    void idUdpServerReadyRead();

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
    // True from the lock-status request of a connect until its reply is taken; a late
    // duplicate of that reply finds it false.
    bool awaitingLockStatus_ = false; // [chain]
    // Lights ch's strip and focuses its fader; tmLight restores the strip.
    void jumpToStrip(int ch);

public:
    // ---- panel lock and test signal ----
    // The test-signal indicator (lbInSource, ledInSource) from the model's test mode; an
    // unknown mode leaves it as it is.
    void ShowTestSignal() override;

public:
    // ---- touched by link worker threads ----------------------------------------------------
    // The USB and Ethernet writers (UsbWriteReport, NetWrite) run on the link's worker thread.
    // Everything they touch is here, each with what guards it; nothing else of this window
    // may be touched from a worker.
    LastFrameStore LastNetFrame; // the last frame written to the TCP connection; own lock
    // Set by the traffic monitor while it is visible; atomic, read by the writers.
    std::atomic<bool> TrafficMonitorVisible{false};
    // The writers' "NET W " and "USB W " lines on their way to the main thread; each queue
    // has its own lock. Created before any link opens, destroyed after every link closed.
    std::unique_ptr<TrafficLineQueue> NetWriteLines;
    std::unique_ptr<TrafficLineQueue> UsbWriteLines;

private:
    std::mutex heldDeviceMutex_;                  // guards heldDevice_
    std::shared_ptr<HidDeviceHandle> heldDevice_; // HidDevice as the link worker sees it

public:
    // ---- usb link ----------------------------------------------------------------------
    HidBackend* HidCtl = nullptr; // the HID device controller, from the environment
    int HidIndex = 0;             // the controller's index of HidDevice, to check it out again

    // Attaches the controller's events and holds a processor that is already plugged in.
    void buildUsbControls();
    // A device arrived or left: the controller lists its devices again.
    void HidCtlDeviceChange();
    // One listed device; holds it when it is a processor. Always true: the listing goes on.
    bool HidCtlEnumerate(const HidDeviceInfo& device, int index);
    void HidCtlDeviceUnplug(const HidDeviceInfo& device);
    // An input report: its frame goes to the USB link.
    void HidCtlDeviceData(const HidDeviceInfo& device, std::uint8_t reportId,
                          const std::uint8_t* data, int size);
    void HidCtlDeviceDataError(const HidDeviceInfo& device, int errorCode);

private:
    // Sets HidDevice and the copy the link worker writes through.
    void holdHidDevice(std::shared_ptr<HidDeviceHandle> device);
    // Detaches the main window from the controller when the window goes.
    struct HidCtlRelease {
        TfmMain* owner;
        ~HidCtlRelease();
    };
    HidCtlRelease hidCtlRelease_{this};

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    void buildHeader(QWidget* client);
    void buildTimers();
    void languageClick(QAction* item);
    void finishDownload();
    // Sends a queued request and makes (code, index) the reply the chain waits for.
    void request(const LCmd& frame, int code, int index);
    bool isAwaited(int code, int index) const;
    void progressShowModal();
    void progressShowModeless();
    template <class F> void withActiveLink(F&& f);
    void closeLinkProcessors();
    std::uint64_t activeGeneration() const;
    QTimer* makeTimer(const char* name, int ms, void (TfmMain::*handler)());
    void showInformation(const QString& key);
    // The progress window of the running chain.
    void progressStart(const QString& statusKey, int maximum);
    void progressPosition(int position);
    void progressAdvance();
    void progressClose();

    std::unique_ptr<LUnitControl> model_;
    std::unique_ptr<QtTranslations> qtTexts_; // Qt's own texts in the program's language
    bool shown_ = false;
    bool progressOpen_ = false; // a chain's progress window may be shown [chain]
};

template <class F> void TfmMain::withActiveLink(F&& f) {
    if (ComLink)
        f(*ComLink);
    else if (UsbLink)
        f(*UsbLink);
    else if (NetLink)
        f(*NetLink);
}

extern TfmMain* fmMain;
