#pragma once
#include "device/Bstm.h"

#include <cstdint>

// Which way the bytes of a traffic line went (see LinkOwner::OnLinkTraffic).
enum class LinkTraffic { Written, Read, Rewritten };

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
    // Bytes the link wrote or read, for a traffic line; the owner knows the link's medium
    // and names it in the line. Serial: a frame put into the send buffer (Written) and a
    // frame delivered (Read). USB and Ethernet: a frame the worker wrote to its transport,
    // for every write and re-send, none when nothing went out (Written); USB: the frame of
    // one input report read, Ethernet: the bytes of one read of the connection (Read);
    // Ethernet: the last frame written again because that read was short (Rewritten).
    virtual void OnLinkTraffic(LinkTraffic traffic, const std::uint8_t* bytes, int n) = 0;
};
