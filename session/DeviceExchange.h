#pragma once
#include "device/Bstm.h"
#include "device/CommandSink.h"
#include "device/FrameChange.h"
#include "device/PresetFile.h"
#include "device/UnsettledChanges.h"
#include "session/StepWatch.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class LUnitControl;
class QTimer;

// What the exchange needs of the open link besides a way out for frames: its reply time-out,
// re-sends and idle poll, and the level poll to stop while a chain runs. The device session
// in the program, a recording fake in tests.
class ExchangeSink : public CommandSink {
public:
    virtual void SetLinkTimeout(int ms) = 0;
    virtual void SetLinkRetries(int count) = 0;
    virtual void SetLinkPollPause(std::uint8_t pause) = 0;
    virtual void StartMeters() = 0;
    // Stops the level poll; the meters go out.
    virtual void StopMeters() = 0;
    // Stops the level poll; the meters keep their last reading.
    virtual void PauseMeters() = 0;
    // The open link's ticket for the frame handed over last (SendCommand or SendStep): what
    // LinkWaitFor asks about. 0 when no link took it.
    virtual std::uint64_t LastHandedTicket() const = 0;
    // What a chain waiting for a reply looks at on the open link: whether the link still holds
    // the frame of that ticket (in flight or waiting), and its reply time-out as set (ms,
    // before the environment's scale) and re-send limit. Empty without an open link.
    struct LinkWait {
        bool holdsStep = false;
        int timeoutMs = 0;
        int maxResends = 0;
    };
    virtual std::optional<LinkWait> LinkWaitFor(std::uint64_t ticket) const = 0;
    // A chain's request went unanswered past the link's re-send limit: the open link ends as
    // a link that got no reply does.
    virtual void EndLinkUnanswered() = 0;
};

// The exchange with the processor above the link: the reply dispatcher with its unit-id
// check, the connect handshake and the multi-step chains with the replies they wait for.
// It knows no link, socket or window: frames leave through its sink, data goes into the
// model, and what happened goes out as signals. Main thread only.
//
// Each step of a chain runs in a reply handler; a plain acknowledgement carries nothing, so
// AckAction names what the next one does. The link re-sends a request that timed out, so
// the processor may answer twice: a data reply that is not the awaited one (a late
// duplicate, a stray) is ignored. A chain never waits forever: a step whose request the link
// no longer holds, and whose reply has not come within the link's reply time-out, is asked
// again (StepWatch, looked at by tmStepWatch while a chain waits). A chain sets a longer reply
// time-out only through chainTimeout and ends only through endChain, which puts the link back
// on the online time-out.
class DeviceExchange : public QObject {
    Q_OBJECT
public:
    DeviceExchange(ExchangeSink& sink, LUnitControl& model, QObject* parent = nullptr);
    ~DeviceExchange() override;

    // The chain a progress window is started for.
    enum class Chain { ParameterRead, Recall, Store, Upload, Download, PresetFile };
    Q_ENUM(Chain)

    // ---- state ---------------------------------------------------------------------------
    // The exchange's own flags, which the session reads; the window asks the session
    // (IsOnline, IsConnected).
    bool connecting() const { return connecting_; } // from opening a link until reply 16
    bool connected() const { return connected_; }   // after a successful identity check
    bool online() const { return online_; } // from the connect reply until failure or disconnect
    int currentPreset() const { return currentPreset_; } // 0 = F00, n = Un
    // The name the processor lists for the current preset, as the last read or store gave it
    // with its number; empty when the header shows the model's own preset name (F00, after a
    // recall, a preset file). The header's number and name change together: a store cut after
    // its name step leaves the processor's image holding the typed name, not the preset's.
    const std::optional<BSTM>& currentPresetName() const { return currentPresetName_; }
    // The operations the user asked for whose chain had not finished: later steps still
    // waiting in it, not yet handed to the link (a store whose store frame waits for the name's
    // acknowledgement, the rest of a unit download ...), or the read that brings an
    // acknowledged recall, copy or Link -> Set to the screen; empty when none runs. Asked
    // before the link closes: LinkClosed clears the chains.
    std::vector<UnfinishedOperation> UnfinishedOperations() const;

    // ---- from the link ---------------------------------------------------------------------
    // A frame from the open link. A reply too short for its handler ends that handler and
    // its chain cleanly with an error shown (messageRequested).
    void TakeFrame(const BSTM& frame);
    // A link was opened and MCS_CONNECT is about to go out; onlineTimeoutMs is the link's
    // reply time-out once the processor is identified.
    void LinkOpening();
    void LinkOpened(int onlineTimeoutMs);
    // The link closed: no handshake runs and every pending chain is cleared.
    void LinkClosed();
    // The connected state ends.
    void GoOffline();

    // ---- requests ---------------------------------------------------------------------------
    // Online only; the store writes the name first, the recall reads the parameters after.
    void StorePreset(int slot, const std::uint8_t* name14);
    void RecallPreset(int preset);
    // Reads every stored preset for a unit file; offline or with none stored, only says why.
    void UploadUnit();
    // Writes an opened unit file's stored presets to the processor; fileName (no folder) names
    // the operation while it is unfinished.
    void DownloadUnit(const UnitFileImage& image, const QString& fileName);
    // Applies a preset file to the model and streams it to the processor; false when the
    // model refused it (nothing stored, nothing sent). fileName (the file's name, no folder)
    // names the operation while it is unfinished.
    bool StreamPresetFile(const PresetFileBody& body, const QString& fileName);
    // Online: asks the processor to copy src to dst (and, with refresh, re-reads everything
    // on its acknowledgement); false when offline (the caller copies in the model).
    bool RequestChannelCopy(int src, int dst, bool refresh);
    // Online: re-reads the processor's whole state after Link -> Set, which names it while the
    // read is cut short; false when offline.
    bool RequestReread();
    // The window says whether the password prompt is on screen: a lock-status reply that
    // comes while it is open (or about to open) does not open it again.
    void SetUnlockPromptOpen(bool open);
    // The password prompt has opened: a pending unlock has done its work.
    void UnlockPromptShown();

signals:
    // ---- the connect handshake: the scan dialog and the connected state
    void onlineChanged();                    // the processor answered the connect request
    void identifyReplied();                  // reply 19 came: the attempt reached the processor
    void identified();                       // the identity check passed
    void identifyFailed(const QString& key); // not a processor this editor edits; it was
                                             // asked to disconnect, the link is to close
    void wrongUnitReply();                   // a reply came with another unit id
    void unlockPromptRequested();            // the lock-status reply asks for the password prompt
    void passwordReplied(int state);         // the processor's answer to a submitted password
    // ---- the model: every view reloads, the labels follow
    void modelChanged();
    void readFinished(); // the parameter read after connecting or re-reading finished
    void presetLabelsChanged();
    void levelsReceived(const BSTM& payload); // reply 64
    // ---- a chain's progress window and what follows its end
    void progressStarted(DeviceExchange::Chain chain, int maximum);
    void progressMoved(int position); // -1: to the maximum
    void progressAdvanced();
    void progressClosed();
    void downloadFinished();
    void uploadFinished();      // every stored preset was read: the unit file can be saved
    void disconnectRequested(); // the last frame of a download went out: the link is to close
    void chainsCleared();       // what the window runs for a chain stops
    // ---- texts
    void informationRequested(const QString& key);
    void messageRequested(const QString& text);

private:
    // What the next MCS_ACK triggers; a plain acknowledgement carries nothing.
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
    // The data reply a chain waits for: its code and the index, block or slot it names.
    // Code 0: no chain waits for data (it waits for an acknowledgement, or none runs).
    struct AwaitedReply {
        int code = 0;
        int index = -1;
        bool operator==(const AwaitedReply&) const = default;
    };
    static constexpr int PresetFileStreaming = 12; // PresetFileSend while a file streams
    static constexpr int UnitImageRecords = UnitFile::Records + 1; // the 31st stays empty
    static constexpr int DownloadImageBytes = 600; // image bytes 0..599 of a record go out
    static constexpr int DownloadBlockBytes = 50;  // image bytes per CM_MCS_DOWNLOAD block
    static constexpr int DownloadBlocks = DownloadImageBytes / DownloadBlockBytes;

    // True while a chain runs: an acknowledgement step, a file stream or a progress window.
    bool chainRunning() const;
    // Clears every pending multi-step state, so that no stale step runs on the next
    // connection (chainsCleared).
    void ClearPendingChains();

    void dispatch(const BSTM& frame);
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
    void SelectStoredPreset(int n);
    void DownloadNextRecord(int record);
    void finishDownload();
    void tmUnlockPromptTimer();
    // A chain waits for a reply: data it asked for, an acknowledgement, a stream's sync.
    bool waitsForReply() const;
    // Hands the frame to the link as a step of the operation (number 0: of none); returns the
    // link's ticket for it.
    std::uint64_t hand(const FrameChange& operation, const LCmd& frame, int queueFlag);
    // hand, and the frame is the step a chain waits on from now.
    void handWatched(const FrameChange& operation, const LCmd& frame, int queueFlag);
    void tmStepWatchTimer();
    std::uint8_t id() const { return sink_.GetDeviceId(); }
    // Appends the frame to the open link's queue (never replaces a waiting one).
    void sendAlways(const LCmd& frame);
    // Lets a newer frame take the place of a waiting one.
    void sendReplacing(const LCmd& frame);
    // Sends the request and makes (code, index) the reply the chain waits for.
    void request(const LCmd& frame, int code, int index);
    // Appends the frame as a step of the operation (sendAlways); request likewise.
    void sendStep(const FrameChange& operation, const LCmd& frame);
    void requestStep(const FrameChange& operation, const LCmd& frame, int code, int index);
    // A new operation the user asked for, named as the frame that asks for it.
    static FrameChange operationNamed(const LCmd& frame);
    // The read that follows the operation (a recall, a copy, Link -> Set) brings what the
    // processor did to the screen. ownFrame: the operation is one frame, whose acknowledgement
    // starts the read (a recall, a copy); Link -> Set's masks and copies carry their own
    // changes. readStarted: the operation's acknowledgement or the read's first reply came.
    void readAfter(const FrameChange& operation, bool ownFrame);
    void readStarted();
    bool isAwaited(int code, int index) const;
    // The reply time-out of a chain's next requests (a read's, a store's, a file's), longer
    // than the online one; set only while a chain waits for a reply (so never after its end),
    // it lasts until the chain ends (endChain).
    void chainTimeout(int ms);
    // How a chain ends, finished or failed.
    enum class ChainEnd {
        Polled,   // its last reply came: the processor is polled, the progress window closes
        Streamed, // a preset file's sync came back: the progress window closes
        Reset,    // a download reset the processor: the progress window closes, the link is
                  // to close, so the level poll stays off
        Failed,   // a reply it could not read, or a preset file the model refused: nothing
                  // of it runs any more
    };
    // The one end of every chain: a connected link goes back to the online time-out the
    // connect set, so a processor that stops answering later is noticed as soon as on a link
    // that ran no chain; the level poll runs again (after a failure only online, after a
    // reset not). Before the identity check the handshake sets the link's time-outs itself.
    void endChain(ChainEnd end);
    void startProgress(Chain chain, int maximum);
    void closeProgress();

    friend struct SessionTestAccess; // the one test seam (tests/SessionTestAccess.h)

    ExchangeSink& sink_;
    LUnitControl& model_;
    QTimer* tmUnlockPrompt_ = nullptr; // opens the password prompt after a locked connect
    // The step a chain waits on; tmStepWatch looks at it and the link while a chain waits.
    StepWatch watch_;
    QTimer* tmStepWatch_ = nullptr;
    int onlineTimeoutMs_ = 1000;

    bool connecting_ = false;
    bool connected_ = false;
    bool online_ = false;
    int currentPreset_ = 0;
    bool unlockPromptOpen_ = false;

    // A running multi-step exchange; ClearPendingChains resets each of these.
    int AckAction = AckNone;
    int PresetFileSend = 0; // PresetFileStreaming while a preset file streams out, else 0
    // The stored preset read during an upload (31 when done), the unit-file record written
    // during a download; 0 when none runs.
    int UploadSlot = 0;
    int DownloadSlot = 0;
    // The preset file streaming went out to a link (a file opened offline only fills the model).
    bool presetFileOnline_ = false;
    QString presetFileName_; // the streaming file's name, as the user chose it
    // The change each running operation's frames carry (FrameChange::number 0: none runs).
    FrameChange store_;
    FrameChange upload_;
    FrameChange download_;
    FrameChange presetFile_;
    // The store asked for: its slot from 1 and its name, shown once the processor has stored it.
    int storeSlot_ = 0;
    BSTM storeName_;
    std::optional<BSTM> currentPresetName_;
    // The operation whose result the running read brings to the screen (number 0: none),
    // whether it is one frame of its own (readAfter), and whether its acknowledgement or a reply
    // of that read came: the processor has done the operation (a reply of the read comes after
    // every frame before its request was acknowledged).
    FrameChange readBack_;
    bool readBackOwnFrame_ = false;
    bool readBackStarted_ = false;
    AwaitedReply awaited_;
    // True from the lock-status request of a connect until its reply is taken; a late
    // duplicate of that reply finds it false.
    bool awaitingLockStatus_ = false;
    bool progressShown_ = false; // a chain's progress window was started

    std::array<UnitFileRecord, UnitImageRecords> UnitImage{}; // the 31st stays empty
    DeviceInfoBlock UnitFileInfo{};
    std::array<std::uint8_t, DownloadBlockBytes> DownloadBlock{}; // CM_MCS_DOWNLOAD data
};
