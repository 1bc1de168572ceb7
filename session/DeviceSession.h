#pragma once
#include "device/Bstm.h"
#include "device/CommandSink.h"
#include "device/PresetFile.h"
#include "device/links/LCommProc.h"
#include "device/links/LNetProc.h"
#include "device/links/LUsbProc.h"
#include "device/links/LastFrameStore.h"
#include "device/links/LinkOwner.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class HidBackend;
class HidDeviceHandle;
class HidDeviceSlot;
class LUnitControl;
class QTimer;
class QUdpSocket;
class TcpClientSocket;
struct HidDeviceInfo;

// The device session: everything the editor does with the processor, and no widget. It owns
// the device model, the three links with their device side (serial port name, HID device,
// TCP client, UDP discovery), the reply dispatcher with its unit-id check, the multi-step
// chains with the replies they wait for, the level poll and the link-failure handling.
//
// Threads: everything here runs on the main thread. The links' workers write to their own
// transports (HidTransport, NetTransport); what the session shares with those is grouped at
// the end of the class with what guards it. No worker ever touches a widget or the session.
//
// The session tells the main window what happened through its signals (state, model read,
// progress of a chain, a text to show); the window asks the session to act through its public
// methods and never steps a chain itself. Member names are the program's own.
class DeviceSession : public QObject, public CommandSink, public LinkOwner {
    Q_OBJECT
public:
    explicit DeviceSession(QObject* parent = nullptr);
    ~DeviceSession() override;

    // ---- state -----------------------------------------------------------------------------
    LUnitControl* Model = nullptr; // the device parameter model, lives for the whole run
    int DeviceId = 1;              // unit id in every frame, 1..254
    std::uint32_t DeviceIp = 0;    // processor's IPv4 address, first octet in the lowest byte
    std::uint8_t Connecting = 0;   // 1 from opening a link until reply 16
    std::uint8_t Connected = 0;    // 1 after a successful identity check
    std::uint8_t Online = 0;       // 1 from the connect reply until failure or disconnect
    std::uint8_t BulkUpdate = 0;   // while 1, setters and change handlers send nothing
    QString ComPortName;           // the serial port the next serial link opens
    int CurrentPreset = 0;         // 0 = F00, n = Un

    // ---- CommandSink and LinkOwner -----------------------------------------------------------
    bool IsBulkUpdate() const override { return BulkUpdate != 0; }
    std::uint8_t GetDeviceId() const override { return static_cast<std::uint8_t>(DeviceId); }
    // Serialises the frame and hands it to the open link; dropped without a link.
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override;
    // A frame from the open link (main thread, one at a time). A reply too short for its
    // handler ends that handler and its chain cleanly with an error shown.
    void OnLinkFrame(const BSTM& frame, std::uint32_t replyMs) override;
    // A failure notice from the open link; notices of an older link are ignored.
    void OnLinkNotify(int code, int argument, std::uint64_t generation) override;
    void LogComWrite(const std::uint8_t* bytes, int n) override;
    void LogComRead(const std::uint8_t* bytes, int n) override;
    void LogUsbWrite(const std::uint8_t* frame, int n) override;
    void LogNetWrite(const std::uint8_t* frame, int n) override;

    // ---- links -------------------------------------------------------------------------------
    // The open link; at most one is set. Services take ComLink, then UsbLink, then NetLink.
    std::unique_ptr<LCommProc> ComLink;
    std::unique_ptr<LUsbProc> UsbLink;
    std::unique_ptr<LNetProc> NetLink;
    LinkProcessor* activeLink() const;

    // Each opens its link and sends MCS_CONNECT; false when the link could not be opened.
    bool OpenComLink(const QString& portPath);
    bool OpenUsbLink();
    bool OpenNetLink();
    // Closes every link processor and clears every pending chain.
    void CloseLinkProcessors();
    // Closes every open link processor, letting a queued MCS_DISCONNECT reach the wire first.
    void CloseAllLinks();
    // The link's connection closed or its device failed: the link ends at once, through the
    // same path as a link that stopped answering (nothing happens while a disconnect the
    // editor asked for is on its way).
    void EndLinkAtOnce();
    // The frames the open link holds without their reply (see LinkProcessor), none without
    // a link. Asked before the link closes, so that what was lost with it can be told.
    std::vector<UnansweredFrame> UnansweredFrames() const;
    // The connected state ends (the link has been closed).
    void GoOffline();
    // Drops the link a scan is trying; how many were dropped.
    int DropScanLinks();
    bool HasOpenLink() const { return ComLink || UsbLink || NetLink; }
    void SetLinkTimeout(int ms);
    void SetLinkRetries(int count);
    void SetLinkPollPause(std::uint8_t pause);
    // Ignores ids outside 1..254.
    void SetDeviceId(int id);

    // ---- level poll ----------------------------------------------------------------------------
    QTimer* tmInLevelDet = nullptr; // repeating MCS_GET_LEVELS while connected and idle
    void tmInLevelDetTimer();
    void StartMeters();
    // Stops the poll; the window puts its meters out (metersReset).
    void StopMeters();

    // ---- multi-step exchanges ------------------------------------------------------------------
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
    // Members marked [chain] hold a running multi-step exchange; ClearPendingChains must
    // reset each of them.
    int AckAction = AckNone;                       // what the next MCS_ACK triggers [chain]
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
    AwaitedReply Awaited;             // [chain]
    QTimer* tmUnlockPrompt = nullptr; // opens the password prompt after a locked connect [chain]
    void tmUnlockPromptTimer();
    // The window answers whether the password prompt is open.
    std::function<bool()> UnlockPromptOpen;

    void StorePreset(int slot, const std::uint8_t* name14);
    void RecallPreset(int preset);
    // Reads every stored preset for a unit file; offline or with none stored, only says why.
    void UploadUnit();
    // Writes an opened unit file's stored presets to the processor.
    void DownloadUnit(const UnitFileImage& image);
    void SelectStoredPreset(int n);
    void DownloadNextRecord(int record);
    // Applies a preset file to the model and streams it to the processor; false when the
    // model refused it (nothing stored, nothing sent).
    bool StreamPresetFile(const PresetFileBody& body);
    // Online: asks the processor to copy src to dst (and, with refresh, re-reads everything
    // on its acknowledgement); false when offline (the caller copies in the model).
    bool RequestChannelCopy(int src, int dst, bool refresh);
    // Online: re-reads the processor's whole state; false when offline.
    bool RequestReread();
    // The password prompt has opened: a pending unlock has done its work.
    void UnlockPromptShown();

    void OnAck();
    void OnSyncReply();
    void OnConnectReply();
    void OnIdentifyReply(const BSTM& payload);
    void OnLockStatusReply(const BSTM& payload);
    void OnPresetFlagsReply(const BSTM& payload);
    void OnCurrentPresetReply(std::uint8_t preset);
    void OnPresetNameReply(const BSTM& payload);
    void OnParamBlockReply(const BSTM& payload);
    void OnStoredBlockReply(const BSTM& payload);
    void OnDownloadReply(const BSTM& payload);
    void OnEepromReply(const BSTM& payload);
    void DispatchFrame(const BSTM& frame);

    // Clears every pending multi-step state when a link closes, so that no stale step
    // runs on the next connection: every member marked [chain] in this header.
    void ClearPendingChains();

    // ---- USB device side -----------------------------------------------------------------------
    std::shared_ptr<HidDeviceHandle> HidDevice; // the processor's HID device when one is held
    // When no processor is held but one is listed on USB that cannot be opened: why (the
    // system's words, "Permission denied" without the udev rule); else empty.
    QString HidOpenError;
    HidBackend* HidCtl = nullptr; // the HID device controller, from the environment
    int HidIndex = 0;             // the controller's index of HidDevice, to check it out again

    // Attaches the HID controller's events and holds a processor that is already plugged in
    // (the session signals hidHeld, so the window connects first).
    void AttachHidController();
    // A device arrived or left: the controller lists its devices again.
    void HidCtlDeviceChange();
    // One listed device; holds it when it is a processor. Always true: the listing goes on.
    bool HidCtlEnumerate(const HidDeviceInfo& device, int index);
    void HidCtlDeviceUnplug(const HidDeviceInfo& device);
    // An input report: its frame goes to the USB link.
    void HidCtlDeviceData(const HidDeviceInfo& device, std::uint8_t reportId,
                          const std::uint8_t* data, int size);
    void HidCtlDeviceDataError(const HidDeviceInfo& device, int errorCode);
    void RecheckHidDevice();
    // One write as the USB link's worker makes it (main thread): the frame as an output
    // report to the held device (HidTransport), and its "USB W " line.
    void UsbWriteReport(const std::uint8_t* frame, int length);

    // ---- Ethernet device side -----------------------------------------------------------------
    // The TCP connection to the processor's port 9761, shared with the Ethernet link's
    // transport, which writes to it from the worker.
    std::shared_ptr<TcpClientSocket> ClientSocket;
    QUdpSocket* IdUDPServer = nullptr; // discovery broadcast and replies; never on port 30303
    QString LocalIp;                   // the PC's IPv4 address, dotted
    QString Broadcast;                 // LocalIp with its last octet 255

    // The client socket's port and address and the default device address, at creation.
    void PrepareClientSocket();
    void ActivateClientSocket();
    void DeactivateClientSocket();
    // The address the client socket connects to, dotted.
    QString ClientSocketAddress() const;
    void ClientSocketRead();
    // One write as the Ethernet link's worker makes it (main thread): the frame into the
    // connection, kept as the last frame (NetTransport), and its "NET W " line.
    void NetWrite(const std::uint8_t* frame, int n);
    // Socket errors are neither shown nor raised: the code is set to 0.
    void ClientSocketError(int& errorCode);
    void GetLocalAddress();
    void SendDiscovery();
    // Sets the device address and points the client socket at it.
    void SetDeviceIp(std::uint32_t value);
    // A discovered processor's address becomes the device address, on the device port.
    void UseDiscoveredAddress(std::uint32_t value);
    // True for a datagram sender that is one of the PC's own addresses.
    bool IsOwnAddress(const QString& sender) const;

    // ---- traffic lines -------------------------------------------------------------------------
    // Appends a line to the traffic monitor; unset until the monitor exists.
    std::function<void(const QString&)> TrafficSink;
    // Main thread: hands a traffic line to the monitor, while it is visible or when always.
    void AddTrafficLine(const QString& line, bool always = false);

    // How a chain's progress window is to be shown.
    enum class ProgressShow { Modal, ModalLater, Modeless };

signals:
    // The processor answered the connect request: the session is Online.
    void onlineChanged();
    // The processor is not one this editor edits (the key of the text to show); the session
    // asked it to disconnect and the link is to close (tmDisconnect).
    void identifyFailed(const QString& key);
    // The identity check passed: the window shows the connected state.
    void identified();
    // A link was opened or a scan attempt ended: 1 a processor answered, 0 it did not.
    void connectResult(int ok);
    // An online link failed or its processor stopped answering.
    void linkBroken();
    // The USB device of the open link left: the link ends shortly (tmLinkBroken).
    void usbLinkLost();
    // The session sent its last frame (a finished download): the link is to close.
    void disconnectRequested();
    // A reply came with another unit id than DeviceId.
    void wrongUnitReply();
    // The model holds a new state from the processor or a file: every view reloads.
    void modelChanged();
    // The parameter read after connecting or re-reading finished.
    void readFinished();
    // The current preset number or name changed.
    void presetLabelsChanged();
    void deviceIdChanged(int id);
    // A text by key for the information dialog, or a plain message.
    void informationRequested(const QString& key);
    void messageRequested(const QString& text);
    // The running chain's progress window.
    void progressStarted(const QString& statusKey, int maximum);
    void progressMoved(int position); // -1: to the maximum
    void progressAdvanced();
    void progressShowRequested(DeviceSession::ProgressShow how);
    void progressClosed();
    // A download holds the window from its start to its end.
    void downloadStarted();
    void downloadFinished();
    // Every stored preset was read: the unit file can be saved.
    void uploadFinished();
    // Every pending chain was cleared (a link closed, a chain failed): the window stops what
    // it runs for a chain and closes the progress window.
    void chainsCleared();
    // The lock-status reply asks for the password prompt.
    void unlockPromptRequested();
    // The processor's answer to a submitted password.
    void passwordReplied(int state);
    // Reply 64: the levels.
    void levelsReceived(const BSTM& payload);
    // The poll stopped: the meters go out.
    void metersReset();
    // The session took the processor's HID device, or the held one was unplugged.
    void hidHeld();
    void hidUnplugged();
    // The Ethernet connection's progress, for the scan dialog.
    void socketStatus(const QString& text);
    // A datagram from another host (sender dotted).
    void datagramReceived(const QByteArray& data, const QString& sender);

private:
    // Appends the frame to the open link's queue (never replaces a waiting one).
    void sendAlways(const LCmd& frame);
    // Sends the request and makes (code, index) the reply the chain waits for.
    void request(const LCmd& frame, int code, int index);
    bool isAwaited(int code, int index) const;
    void finishDownload();
    void endConnectAttempt();
    void startProgress(const QString& statusKey, int maximum);
    void closeProgress();
    void holdHidDevice(std::shared_ptr<HidDeviceHandle> device);
    void buildNetSide();
    void idUdpServerReadyRead();
    template <class Link, class OpenFn>
    bool openLink(std::unique_ptr<Link>& slot, OpenFn&& open, int timeoutMs, int retries);
    std::uint64_t activeGeneration() const;

    std::unique_ptr<LUnitControl> model_;
    // True from the lock-status request of a connect until its reply is taken; a late
    // duplicate of that reply finds it false.
    bool awaitingLockStatus_ = false; // [chain]
    bool progressShown_ = false;      // a chain's progress window was started [chain]
    bool disconnectSent_ = false;     // MCS_DISCONNECT went to the open link

public:
    bool TrafficMonitorVisible = false; // set by the traffic monitor while it is visible

    // ---- shared with the links' transports -------------------------------------------------
    // Written by the Ethernet link's worker (NetTransport), read on the main thread for a
    // re-send; its own lock. ClientSocket above is shared the same way.
    std::shared_ptr<LastFrameStore> LastNetFrame = std::make_shared<LastFrameStore>();

private:
    // HidDevice as the USB link's worker sees it (HidTransport); its own lock.
    const std::shared_ptr<HidDeviceSlot> heldDevice_;
    // Detaches the session from the HID controller when it goes, after every link closed.
    struct HidCtlRelease {
        DeviceSession* owner;
        ~HidCtlRelease();
    };
    HidCtlRelease hidCtlRelease_{this};
};
