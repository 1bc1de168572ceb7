#pragma once

// What the worker does when a wait for link activity runs out. The rule runs on every
// such time-out, whether or not a reply is outstanding:
// - below the resend limit, the last frame written is written again;
// - serial: at the limit the frame is given up (the owner hears LINK_NO_REPLY);
// - USB and Ethernet: at the limit the worker first waits a number of silent time-outs
//   (writing nothing) and gives up at the next one. The silent count returns to 0 with
//   every re-send, not with a new frame.
// After a give-up the link writes nothing on later re-sends until a new frame is written (the
// link keeps that as its own state; the frame keeps its bytes).
//
// A long wait (a reply time-out the processor is given to work on a frame, such as the
// preset-file stream's 50 s) is two times: the link's online time-out, after which a frame
// whose reply has not come is written again (a lost reply costs that, not the long wait), and
// the long time-out itself, counted from the frame's first write, which bounds how long a
// slow processor is waited for. Within it the frame is re-sent up to the limit and then
// waited for in silence; once it has run out the frame is given up at once, so a processor
// that stopped keeps the user waiting no longer than the long time-out.
class ResendRule {
public:
    enum class Action {
        Resend, // write the send buffer again (if it holds a frame)
        Wait,   // a silent time-out: write nothing
        GiveUp, // re-send this frame no more and tell the owner
    };
    // The frame in flight's long wait, if it has one.
    enum class LongWait {
        None,    // an ordinary reply time-out (or nothing in flight)
        Running, // a long wait that has not run out
        Over,    // a long wait that has run out
    };

    // silentWaits: time-outs to wait after the last re-send before giving up (0 serial).
    explicit ResendRule(int silentWaits) : silentLimit_(silentWaits) {}

    // A new frame was written: the re-sends start again from 0.
    void frameWritten() { resendCount_ = 0; }
    Action timeout(int maxResends, LongWait longWait = LongWait::None);

private:
    int silentLimit_;
    int resendCount_ = 0;
    int silentWaits_ = 0;
};
