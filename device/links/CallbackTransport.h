#pragma once
#include "device/links/LinkTransport.h"

#include <functional>

// A transport that writes through a function and receives nothing by itself: the USB
// and Ethernet links write through the device session (HID report, TCP socket), and the
// session hands what it receives to the processor's OnReceived.
class CallbackTransport : public LinkTransport {
public:
    using Writer = std::function<void(const std::uint8_t*, int)>;
    explicit CallbackTransport(Writer writer) : writer_(std::move(writer)) {}

    void write(const std::uint8_t* bytes, int n) override {
        if (writer_) writer_(bytes, n);
    }

private:
    Writer writer_;
};
