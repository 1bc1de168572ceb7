#pragma once
#include "device/Bstm.h"

#include <cstdint>

// What a link processor tells the object that opened it (the device session in the
// program, a recording fake in tests): frames, notices and traffic. The link reads and
// writes its own transport; nothing here runs on the worker thread.
//
// Every call comes on the main thread, from the processor's mailbox, in the order the
// processor produced them.
class LinkOwner {
public:
    virtual ~LinkOwner() = default;

    // The unit id a new processor puts into its idle poll frames.
    virtual std::uint8_t GetDeviceId() const = 0;
    // A received frame (a copy, the whole wire frame) and the milliseconds from the write
    // of the frame in flight to this reply. The worker waits until this returns or the
    // link is closed; frames handed to the link in here leave after it returns, in order.
    // The handler may run a nested event loop and may close and delete the link.
    virtual void OnLinkFrame(const BSTM& frame, std::uint32_t replyMs) = 0;
    // A LinkNotify code and its argument, with the Generation() of the link that posted
    // it: a notice whose generation is not that of the open link must be ignored.
    virtual void OnLinkNotify(int code, int argument, std::uint64_t generation) = 0;

    // ---- traffic -----------------------------------------------------------------------
    // Serial: a frame put into the send buffer ("COM W ") and a frame delivered ("COM R ").
    virtual void LogComWrite(const std::uint8_t* bytes, int n) = 0;
    virtual void LogComRead(const std::uint8_t* bytes, int n) = 0;
    // USB and Ethernet: a frame the worker wrote to its transport, for every write and
    // re-send ("USB W ", "NET W "); none when nothing went out.
    virtual void LogUsbWrite(const std::uint8_t* frame, int n) = 0;
    virtual void LogNetWrite(const std::uint8_t* frame, int n) = 0;
    // USB: the frame of one input report read ("USB R "). Ethernet: the bytes of one read of
    // the connection ("NET R "), and the last frame written again because that read was
    // short ("NET RW ").
    virtual void LogUsbRead(const std::uint8_t* frame, int n) = 0;
    virtual void LogNetRead(const std::uint8_t* bytes, int n) = 0;
    virtual void LogNetRewrite(const std::uint8_t* frame, int n) = 0;
};
