#pragma once
#include "device/Bstm.h"
#include "device/UnansweredFrame.h"
#include "device/links/FrameAssembler.h"
#include "device/links/LinkTransport.h"
#include "device/links/ReplyAccounting.h"
#include "device/links/ResendRule.h"
#include "device/links/SendQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

template <class T> class CoalescingQueue;
class LinkOwner;
class QTimer;

// The kind of medium a link processor runs over (its LinkTransport): the few rules in which
// the serial link differs from the USB and Ethernet links hang on it.
enum class LinkMedium { Serial, Usb, Net };

// The engine shared by LCommProc, LUsbProc and LNetProc: one worker thread over one
// transport, the send queue with one frame in flight, the reply time-out and re-sends,
// frame assembly, delivery of each reply to the owner on the main thread, and the idle
// poll.
//
// Threads. The main thread opens and closes the link, hands frames over (also from inside
// the owner's frame handler), runs the idle poll and the setters. The worker waits for
// the transport's bytes, a frame to write, a stop request or the time-out; it reads and
// writes the transport, re-sends, assembles and delivers. A delivered frame is posted to the main
// thread as a copy and the worker waits until the handler has returned or stop was requested; it
// never blocks the main thread, so the handler may run a nested event loop in which the link is
// closed and deleted. What the main thread is told travels in the mailbox, a CoalescingQueue pushed
// to under mutex_; everything else the two threads share is guarded by mutex_, which the main
// thread never holds while it waits for the worker.
class LinkProcessor {
public:
    LinkProcessor(LinkOwner& owner, LinkMedium medium);
    virtual ~LinkProcessor();
    LinkProcessor(const LinkProcessor&) = delete;
    LinkProcessor& operator=(const LinkProcessor&) = delete;

    // Requests stop, wakes the worker and waits for it to end. If it has not ended after
    // StopWaitMs, LINK_STOP_TIMEOUT is posted and the wait goes on: no worker outlives
    // Close. Waiting frames are dropped. Safe to call more than once; the destructor calls it.
    void Close();

    // Hands a frame over: written at once when the link is idle, otherwise queued behind
    // the frame in flight (see SendQueue for when a newer frame replaces a waiting one).
    // A closed link, an empty frame or one longer than the send buffer is dropped. change:
    // what the frame changes, kept with it for UnansweredFrames. Returns the frame's ticket,
    // a number no other handing over of this run has (Holds asks by it); 0 when dropped.
    std::uint64_t SendFrame(const BSTM& frame, bool alwaysQueue, const FrameChange& change = {});
    // Hands the frames of one edit over together, none always queued (SendQueue::handEdit: a
    // like edit replaces what of it still waits). Dropped whole when one frame would be.
    void SendEdit(const std::vector<TaggedFrame>& frames);
    // Whether the frame of that ticket is in flight (also while the link re-sends it) or
    // waits; false once it was answered, given way to a newer frame, or dropped.
    bool Holds(std::uint64_t ticket) const;

    // The reply time-out of the frames handed over from now on (each keeps the one in force
    // when it was handed over), and of the waits with nothing in flight.
    void SetTimeout(int ms);
    // The online time-out: a frame handed over with a reply time-out longer than
    // LinkTiming::LongestResentTimeoutMs is written again when its reply has not come within
    // this, and waited for up to its own time-out (ResendRule's long wait).
    void SetResendTimeout(int ms);
    void SetMaxResends(int count);        // re-sends before a frame is given up
    void SetPollPause(std::uint8_t flag); // 1 suppresses the idle poll
    void SetUnitId(std::uint8_t id);      // unit id of the idle poll frame

    // The idle timer's handler: PollIntervalMs after the last frame handed over, an idle
    // link with nothing queued and no poll pause sends MCS_POLL.
    void OnPollTimer();

    // From a successful Open until the worker ends (Close, or a port failure).
    bool IsOpen() const;
    bool IsBusy() const;
    std::size_t QueuedFrames() const;
    // Which of the changes counted as answered UnansweredFrames names (see ReplyAccounting).
    enum class Doubt {
        AfterFault, // the link ended on its own: those in doubt, and those answered within one
                    // reply time-out before now
        Slipped,    // those in doubt once the count slipped
        None,       // none: the editor closes the link after every frame and the disconnect
                    // went out while the processor answered
    };
    // The changes this link cannot vouch for, asked before Close (which drops the waiting
    // frames), in the order they were handed over:
    // - frames counted as answered while the link could not tell their reply from another's,
    //   as `doubt` says. They count as written;
    // - the frame in flight, written once the transport took it (a write that failed or was
    //   skipped sent nothing);
    // - the frames waiting behind it, and those handed over after the worker ended on its
    //   own: never sent.
    // Each with the change it was handed over with.
    std::vector<UnansweredFrame> UnansweredFrames(Doubt doubt = Doubt::AfterFault) const;
    // The reply time-out as last set (by the owner or the idle poll), before scaling: what the
    // next frame is written with. Asked by the link's tests, which check what the idle poll set.
    int Timeout() const;
    // The re-send limit as last set.
    int MaxResends() const;
    // A number no other link of this run carries; notices carry it.
    std::uint64_t Generation() const { return generation_; }
    LinkMedium Medium() const { return medium_; }

protected:
    // Starts the worker over an opened transport, and the idle timer. Fails when this
    // processor was opened before or the thread cannot start; a processor opens once.
    bool openTransport(std::unique_ptr<LinkTransport> transport);

    LinkOwner& owner_;

private:
    // What the main thread is told, in the order the processor produced it.
    struct Record {
        enum class Kind { Frame, Notice, Written, Read, Rewritten };
        Kind kind = Kind::Notice;
        BSTM bytes;
        std::uint32_t replyMs = 0;
        int code = 0;
        int argument = 0;
    };

    void run();
    bool takeRead(const BSTM& bytes);
    bool handleBytes(const BSTM& bytes);
    bool deliver(BSTM frame);
    // The frame in flight once the worker has taken it for writing, else nullptr.
    const TaggedFrame* inFlightLocked() const;
    // The reply time-out of the wait at hand: the frame in flight keeps the one in force when
    // the worker took it; an idle link waits with the current one.
    int waitTimeoutMsLocked() const;
    bool writeRequested();
    bool applyTimeoutRule();
    bool writeFrame(const BSTM& bytes);
    void endWithNotice(int code, bool useByte3);
    void wakeWorker();
    void drainWakeFd();

    // SendFrame and SendEdit: the frames written at once or queued by handLocked; false when
    // the link did not take them.
    template <typename Hand> bool handOver(std::span<const TaggedFrame> frames, Hand&& handLocked);
    void loadSendBufferLocked(const TaggedFrame& frame);
    // Puts the link's own question (a level request, whose answer names itself) in flight
    // before the next frame: owed acknowledgements come before its answer (ReplyAccounting).
    void askFirstLocked();
    // After the answer to the frame in flight: the link's question, or the next frame waiting.
    void moveOnLocked();
    void pushRecordLocked(Record record);
    void postNotice(int code, int argument);
    void handleRecord(const Record& r);

    const LinkMedium medium_;
    const std::uint64_t generation_;
    const std::size_t sendCapacity_;

    // What the main thread is told, waiting for it. Created with the processor and deleted
    // after the worker ended; the worker pushes to it under mutex_ (its own lock guards it).
    std::unique_ptr<CoalescingQueue<Record>> mailbox_;

    // Main thread only.
    std::unique_ptr<QTimer> idleTimer_;
    std::shared_ptr<bool> alive_; // false once destroyed; checked by handleRecord after a frame
    std::thread worker_;
    int wakeFd_ = -1;

    // Set by the main thread before the worker starts, released after it ended; the
    // worker alone uses it in between.
    std::unique_ptr<LinkTransport> transport_;

    // Worker only.
    FrameAssembler assembler_;
    ResendRule resend_;
    BSTM lastWritten_; // Ethernet: the last frame written, for a short read to ask again

    mutable std::mutex mutex_;        // guards every member below
    std::condition_variable changed_; // delivery handled, stop requested, worker ended
    SendQueue queue_;
    TaggedFrame sendBuffer_;     // the last frame written, as it was handed over
    bool sendRequested_ = false; // sendBuffer_ holds a new frame to write
    bool givenUp_ = false;       // sendBuffer_'s frame was given up: re-sends write nothing
    std::int64_t sentAtMs_ = 0;  // when the frame in flight was handed to the worker
    FrameAssembler::Mode rxMode_;
    bool deliveryDone_ = true;
    bool opened_ = false;
    bool open_ = false;
    bool stop_ = false;
    bool finished_ = false;
    ReplyAccounting replies_;             // which replies answer which frames
    int frameTimeoutMs_ = 0;              // the scaled time-out the frame in flight is written with
    bool frameLongWait_ = false;          // that time-out is a long one (ResendRule)
    int frameResendMs_ = 0;               // the scaled wait before the frame is written again
    std::int64_t frameDeadlineMs_ = 0;    // a long wait: when the frame's own time-out runs out
    bool askInFlight_ = false;            // the frame in flight is the link's own question
    bool endedOnItsOwn_ = false;          // the worker ended on a failure, not on Close
    std::vector<TaggedFrame> lateFrames_; // handed over after the worker ended on its own
    int timeoutMs_;                       // as set, before scaling
    int scaledTimeoutMs_;                 // as the worker waits
    int scaledResendMs_;                  // the online time-out, scaled
    int maxResends_;
    std::uint8_t pollPause_ = 0;
    std::uint8_t unitId_;
};
