#pragma once
#include "device/Bstm.h"
#include "device/links/LCommProc.h"
#include "device/links/LNetProc.h"
#include "device/links/LUsbProc.h"
#include "device/links/LinkOwner.h"
#include "session/DeviceExchange.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HidBackend;
class HidDeviceHandle;
class LUnitControl;
class QTimer;
class QUdpSocket;
class TcpClientSocket;
struct HidDeviceInfo;

// The device session: everything the editor does with the processor, and no widget. It owns
// the device model, the exchange above the link (DeviceExchange: the reply dispatcher, the
// handshake and the chains), the three links with their device side (serial port name, HID
// device, TCP client, UDP discovery), the level poll and the link-failure handling. Its state
// is private: the window reads it through the const accessors and learns what happened from
// the signals of the session and of its exchange; it never steps a chain itself.
//
// Where the window's requests go:
// - to the session: opening, closing, draining, ending and dropping links; the level poll;
//   the unit id and the device address; the HID device and the Ethernet socket side; the
//   traffic lines; and frames of its own through commands() (SendCommand), where the model's
//   setters send theirs;
// - to exchange(), the chains and the password prompt: StorePreset, RecallPreset,
//   UploadUnit, DownloadUnit, StreamPresetFile, RequestChannelCopy, RequestReread,
//   SetUnlockPromptOpen and UnlockPromptShown (and currentPreset() is read there).
//
// The session is also the exchange's sink (ExchangeSink) and the open link's owner
// (LinkOwner). Those bases are private: the exchange and the links call them, the window
// does not.
//
// Threads: everything here runs on the main thread. The session finds and holds the devices
// (the HID device, the TCP connection) and hands the one it opened to the link, whose worker
// alone reads and writes it (HidTransport, NetTransport); what the links tell the session
// comes through their mailboxes. No worker ever touches a widget or the session.
class DeviceSession : public QObject, private ExchangeSink, private LinkOwner {
    Q_OBJECT
public:
    explicit DeviceSession(QObject* parent = nullptr);
    ~DeviceSession() override;

    // ---- state -----------------------------------------------------------------------------
    // The device parameter model, lives for the whole run.
    LUnitControl& model() const { return *model_; }
    // Where the model's setters and the window's own frames go, with the unit id they carry
    // and the bulk-update flag they check.
    CommandSink& commands() { return *this; }
    const CommandSink& commands() const { return *this; }
    // The exchange: its signals, and the requests listed above.
    DeviceExchange& exchange() { return exchange_; }
    const DeviceExchange& exchange() const { return exchange_; }
    // The connected state as the window asks it. The exchange keeps these flags (its online()
    // and connected()) and the session reads them there; the window asks these two.
    bool IsOnline() const { return exchange_.online(); }
    bool IsConnected() const { return exchange_.connected(); }
    // The processor's IPv4 address, first octet in the lowest byte.
    std::uint32_t DeviceIp() const { return deviceIp_; }
    // The serial port the next serial link opens.
    const QString& ComPortName() const { return comPortName_; }
    void SetComPortName(const QString& name) { comPortName_ = name; }
    // While set, the model's setters and the views' change handlers send nothing (read back
    // through commands().IsBulkUpdate()).
    void SetBulkUpdate(bool on) { bulkUpdate_ = on; }

    // ---- links -------------------------------------------------------------------------------
    // Which link is open; at most one is. Services take the serial link, then USB, then Ethernet.
    enum class LinkKind { None, Com, Usb, Net };
    LinkKind OpenLinkKind() const;
    // The Generation() of the open link, 0 without one. A link's end is signalled with its
    // generation; whoever acts on it later checks that the link is still the open one.
    std::uint64_t OpenLinkGeneration() const { return activeGeneration(); }
    bool HasOpenLink() const { return OpenLinkKind() != LinkKind::None; }
    bool HasNetLink() const { return NetLink != nullptr; }
    // Each opens its link and sends MCS_CONNECT; false when the link could not be opened.
    bool OpenComLink(const QString& portPath);
    bool OpenUsbLink();
    bool OpenNetLink();
    // Closes the open link at once, without a drain (waiting frames are dropped), closes the
    // Ethernet connection and clears every pending chain.
    void CloseLinks();
    // Closing the link at Offline and Exit: lets every frame the open link holds and then
    // MCS_DISCONNECT (unless it went already) reach the processor while it answers. drainFinished
    // follows once the disconnect has been written and has had a moment to leave the PC, or once
    // the link ended on its own (its time-outs, a failed write, a device that left, a closed
    // connection): the link's own give-up bounds the wait. Meanwhile the level poll stops and a
    // link end is not signalled as linkBroken. The link stays open, so that the caller can ask what
    // it still holds, then close it. Without an open link drainFinished comes at once.
    void StartDrain();
    bool IsDraining() const { return draining_; }
    // The last drain ended because the link ended (a give-up, a failure, a closed
    // connection), not because the disconnect went out.
    bool DrainEndedByFault() const { return drainFault_; }
    // The open link drains or has drained: it only waits to be closed, and its end is the
    // drain's news, not a broken link.
    bool IsClosingLink() const;
    // What the link would end with if it closed now, its unsettled changes: its unanswered
    // frames and the exchange's unfinished operations. Asked before the link closes.
    // afterFault false: the editor closes the link after its drain carried every frame and the
    // disconnect while the processor answered, and no change counted as answered is in doubt.
    UnsettledChanges Unsettled(bool afterFault = true) const;
    // The connected state ends (the link has been closed).
    void GoOffline();
    // Drops the open link at once and nothing else: the chains stay, the Ethernet connection
    // stays open and nothing is signalled. For the link of a scan attempt that got no reply
    // (the scan goes on), and at the window's end; how many were dropped.
    int DropScanAttemptLinks();
    // Ignores ids outside 1..254.
    void SetDeviceId(int id);

    // ---- level poll ----------------------------------------------------------------------------
    // The window's and the exchange's (through its sink) alike.
    // Repeats MCS_GET_LEVELS while connected and idle.
    void StartMeters() override;
    // Stops the poll; the window puts its meters out (metersReset).
    void StopMeters() override;

    // ---- USB device side -----------------------------------------------------------------------
    // Attaches the HID controller's events and holds a processor that is already plugged in
    // (the session signals hidHeld, so the window connects first).
    void AttachHidController();
    bool HasHidDevice() const { return HidDevice != nullptr; }
    // When no processor is held but one is listed on USB that cannot be opened: why (the
    // system's words, "Permission denied" without the udev rule); else empty.
    const QString& HidOpenError() const { return hidOpenError_; }
    // The controller lists its devices again and the held processor is checked out anew.
    void RecheckHidDevice();

    // ---- Ethernet device side -----------------------------------------------------------------
    // The client socket's port and address and the default device address, at creation.
    void PrepareClientSocket();
    void ActivateClientSocket();
    // Takes the PC's IPv4 address anew; discovery broadcasts on its subnet.
    void GetLocalAddress();
    void SendDiscovery();
    // Sets the device address and points the client socket at it.
    void SetDeviceIp(std::uint32_t value);
    // A discovered processor's address becomes the device address, on the device port.
    void UseDiscoveredAddress(std::uint32_t value);
    // True for a datagram sender that is one of the PC's own addresses.
    bool IsOwnAddress(const QString& sender) const;

    // ---- traffic lines -------------------------------------------------------------------------
    // Where lines go: the traffic monitor's list, once it exists.
    void SetTrafficSink(std::function<void(const QString&)> sink) {
        trafficSink_ = std::move(sink);
    }
    // Lines are made only while the monitor is visible (except those added always).
    void SetTrafficMonitorVisible(bool visible) { trafficMonitorVisible_ = visible; }
    // Main thread: hands a traffic line to the monitor, while it is visible or when always.
    void AddTrafficLine(const QString& line, bool always = false);

signals:
    // ---- the link: the scan dialog and the window's link timers
    // The attempt of a scan failed (no reply): its link closed and the scan goes on.
    void attemptFailed();
    // An online link failed or its processor stopped answering; once per link, named by its
    // generation.
    void linkBroken(std::uint64_t generation);
    // The USB device of the open link left: the link ends shortly (tmLinkBroken).
    void usbLinkLost(std::uint64_t generation);
    // The Ethernet connection's progress, for the scan dialog.
    void socketStatus(const QString& text);
    // ---- the header's labels
    void deviceIdChanged(int id);
    // The session took the processor's HID device, or the held one was unplugged.
    void hidHeld();
    void hidUnplugged();
    // ---- the meters and the ID/IP dialog
    void metersReset(); // the poll stopped: the meters go out
    // A datagram from another host (sender dotted).
    void datagramReceived(const QByteArray& data, const QString& sender);
    // ---- a plain message (a HID read error)
    void messageRequested(const QString& text);
    // ---- closing the link (StartDrain)
    // done of the total frames the link held when the drain began have left it.
    void drainProgress(int done, int total);
    void drainFinished();

private:
    // ---- CommandSink, ExchangeSink: the model and the exchange ----------------------------------
    bool IsBulkUpdate() const override { return bulkUpdate_; }
    std::uint8_t GetDeviceId() const override { return static_cast<std::uint8_t>(DeviceId); }
    // Serialises the frame and hands it to the open link; dropped without a link.
    void SendCommand(const LCmd& frame, int queueFlag, int mode) override;
    void SendStep(const LCmd& frame, const FrameChange& operation) override;
    void SendEdit(std::span<const LCmd> frames, int mode, EditedChannel edited) override;
    // The change a frame handed over alone makes: the setting its code and channel name.
    static FrameChange changeOf(const BSTM& frame, std::uint8_t code);
    // Act on the open link; with none open they change nothing.
    void SetLinkTimeout(int ms) override;
    void SetLinkRetries(int count) override;
    void SetLinkPollPause(std::uint8_t pause) override;
    // Stops the level poll; the meters keep their last reading (a reread, a drain).
    void PauseMeters() override;
    std::uint64_t LastHandedTicket() const override { return lastTicket_; }
    std::optional<LinkWait> LinkWaitFor(std::uint64_t ticket) const override;
    // Through the path of a link's own LINK_NO_REPLY.
    void EndLinkUnanswered() override;

    // ---- LinkOwner: the open link --------------------------------------------------------------
    // A frame from the open link (main thread, one at a time), for the exchange.
    void OnLinkFrame(const BSTM& frame, std::uint32_t replyMs) override;
    // A failure notice from the open link; notices of an older link are ignored.
    void OnLinkNotify(int code, int argument, std::uint64_t generation) override;
    // Traffic of the open link: a line named by its medium, while the monitor is visible.
    void OnLinkTraffic(LinkTraffic traffic, const std::uint8_t* bytes, int n) override;
    // What a new link reports to.
    LinkOwner& linkOwner() { return *this; }

    LinkProcessor* activeLink() const;
    // The link's connection closed or its device failed: the link ends at once, through the
    // same path as a link that stopped answering (nothing happens while a disconnect the
    // editor asked for is on its way). A link ends once: a second end of the same link, by
    // any path, signals nothing.
    void EndLinkAtOnce();
    std::uint64_t activeGeneration() const;
    template <class Link, class OpenFn>
    bool openLink(std::unique_ptr<Link>& slot, OpenFn&& open, int timeoutMs, int retries,
                  int onlineTimeoutMs);
    void endConnectAttempt();
    // Ends the open link of that generation once: the attempt fails or the link breaks.
    void endLink(std::uint64_t generation);
    void checkDrain();
    void finishDrain();
    // Frames the link holds to write: the one in flight and those waiting.
    static int pendingFrames(const LinkProcessor& link);
    // A link that ends while it drains ends the drain instead; true when it did.
    bool drainTakesLinkEnd();
    void tmInLevelDetTimer();
    void HidCtlDeviceChange();
    bool HidCtlEnumerate(const HidDeviceInfo& device, int index);
    void HidCtlDeviceUnplug(const HidDeviceInfo& device);
    void HidCtlDeviceDataError(const HidDeviceInfo& device, int errorCode);
    void buildNetSide();
    void deactivateClientSocket();
    // Socket errors are neither shown nor raised: the code is set to 0.
    void ClientSocketError(int& errorCode);
    void idUdpServerReadyRead();

    friend struct SessionTestAccess; // the one test seam (tests/SessionTestAccess.h)

    // First, so that the exchange is built on it.
    std::unique_ptr<LUnitControl> model_;
    DeviceExchange exchange_;    // also a child, so the session's children list its timer
    int DeviceId = 1;            // unit id in every frame, 1..254
    std::uint32_t deviceIp_ = 0; // first octet in the lowest byte
    bool bulkUpdate_ = false;
    QString comPortName_;
    bool disconnectSent_ = false;       // MCS_DISCONNECT went to the open link
    std::uint64_t endedGeneration_ = 0; // the last link whose end was signalled
    QTimer* tmInLevelDet = nullptr;     // the level poll
    // The drain (StartDrain): whether it runs, its check, the frames held when it began, how
    // many of those have left, and when it first saw MCS_DISCONNECT written (ms, -1: not yet).
    bool draining_ = false;
    bool drainFault_ = false;
    QTimer* drainCheck_ = nullptr;
    int drainTotal_ = 0;
    int drainDone_ = 0;
    std::int64_t disconnectWrittenAtMs_ = -1;
    std::uint64_t drainedGeneration_ = 0; // the link the last drain was for
    // The last operation that handed steps to the link (SendStep), with how many of them can
    // change the processor, so that Unsettled tells whether any of them left.
    std::uint64_t handedOperation_ = 0;
    int handedOperationFrames_ = 0;
    std::uint64_t lastTicket_ =
        0; // the open link's ticket for the frame SendCommand or SendStep handed last
    std::function<void(const QString&)> trafficSink_;

    // The open link; at most one is set.
    std::unique_ptr<LCommProc> ComLink;
    std::unique_ptr<LUsbProc> UsbLink;
    std::unique_ptr<LNetProc> NetLink;

    // The processor's HID device when one is held; the USB link's transport shares it.
    std::shared_ptr<HidDeviceHandle> HidDevice;
    QString hidOpenError_;
    HidBackend* HidCtl = nullptr; // the HID device controller, from the environment
    int HidIndex = 0;             // the controller's index of HidDevice, to check it out again

    QUdpSocket* IdUDPServer = nullptr; // discovery broadcast and replies; never on port 30303
    QString localIp_;                  // the PC's IPv4 address, dotted
    QString broadcast_;                // localIp_ with its last octet 255

    bool trafficMonitorVisible_ = false; // set by the traffic monitor while it is visible

    // The TCP connection to the processor's port 9761. The session connects and closes it;
    // while an Ethernet link is open, the link's transport reads and writes it.
    std::shared_ptr<TcpClientSocket> ClientSocket;
};
