#pragma once
#include "device/Bstm.h"

#include <cstdint>

// What a link processor needs from the object that opened it (the device session in the
// program, a recording fake in tests).
//
// Every call except the two writers comes on the main thread, from the processor's
// mailbox, in the order the processor produced them. The writers run on the link's
// worker thread and must not wait for the main thread.
class LinkOwner {
public:
    virtual ~LinkOwner() = default;

    // ---- main thread -----------------------------------------------------------------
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
    // Serial traffic lines: a frame put into the send buffer ("COM W ") and a frame
    // delivered ("COM R ").
    virtual void LogComWrite(const std::uint8_t* bytes, int n) = 0;
    virtual void LogComRead(const std::uint8_t* bytes, int n) = 0;

    // ---- worker thread ---------------------------------------------------------------
    // Writes of the USB and Ethernet processors (every write and re-send of a frame);
    // each makes its own traffic line, which it must hand to the main thread.
    virtual void UsbWriteReport(const std::uint8_t* frame, int length) = 0;
    virtual void NetWrite(const std::uint8_t* frame, int n) = 0;
};
