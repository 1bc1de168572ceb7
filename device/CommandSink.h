#pragma once
#include "device/FrameChange.h"
#include "device/LCmd.h"

#include <cstdint>
#include <span>

// SendCommand's queue flag and framing mode.
namespace Send {
constexpr int ReplaceWaiting = 0; // a newer frame takes the place of a waiting one of the same
                                  // code and address, so a run of like edits sends the newest
constexpr int AlwaysQueue = 1;    // always appended to the send queue
constexpr int WireFrame = 1;      // the whole wire frame (LCmd::BuildFrame mode 1)
} // namespace Send

// Whose own frame an edit's first is (CommandSink::SendEdit).
enum class EditedChannel {
    Own,      // a leader's, or a channel's alone: its own frame makes the change
    Follower, // a follower's: its own mask is 0, only its leader's frame makes the change
};

// Where the model's setters hand their frames: the device session in the program, a
// recording fake in tests.
class CommandSink {
public:
    virtual ~CommandSink() = default;
    // While set, setters store their value but send nothing.
    virtual bool IsBulkUpdate() const = 0;
    // The processor's unit id put into every frame.
    virtual std::uint8_t GetDeviceId() const = 0;
    // queueFlag 0 lets a newer frame replace a waiting one of the same code and address;
    // 1 always appends. mode is the BuildFrame mode (1 = wire frame). The frame is a change of
    // its own: the setting it sets, named by its code and channel (ChangeNames::of); a frame
    // that sets nothing (a poll, a read, the handshake) carries no change.
    virtual void SendCommand(const LCmd& frame, int queueFlag, int mode) = 0;
    // A step of an operation the user asked for (a store, a recall, a preset file ...), always
    // appended, as a wire frame: it carries the operation's number and name, with its slot or
    // file, to the report; it can make the change when its code changes the processor (a read
    // or a sync cannot).
    virtual void SendStep(const LCmd& frame, const FrameChange& operation) = 0;
    // One edit of a setting the processor spreads over the edited channel's own mask (gain,
    // mute, polarity, delay), in several frames: frames[0] is the edited channel's own frame.
    // On a follower (edited) it changes nothing there (a follower's own mask is 0), and the next
    // frame carries the same value to its leader, whose mask reaches the group; the delay window's
    // move of a linked row sends the moved row's delay, its leader's, then the rest. Every frame
    // carries the edited channel's setting as its change, named by frames[0], however often a
    // like edit follows; the edit has left once one of its frames that can change the processor
    // did. The frames go in this order, each with queue flag 0, and together: while they all
    // still wait, a like edit (same codes and addresses, same order) replaces them, as a newer
    // frame replaces a waiting one.
    virtual void SendEdit(std::span<const LCmd> frames, int mode, EditedChannel edited) = 0;
};
