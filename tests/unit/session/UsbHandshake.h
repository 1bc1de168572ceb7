#pragma once
// A session's USB link over a simulated HID device with no processor behind it: the test
// writes the processor's answers itself, as the device's input reports.
#include "device/McsCodes.h"
#include "session/DeviceSession.h"
#include "tests/RecordingEnvironment.h"
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/sim/SimHidBackend.h"

#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace usb {

constexpr std::uint16_t ProcessorVendor = 0x0168;
constexpr std::uint16_t ProcessorProduct = 0x0821;
constexpr int QuietTimeoutMs = 600000; // the link never gives up during a test

// Hands `frame` to the host as the device's next input report.
inline void answer(RecordingEnvironment& env, const std::shared_ptr<SimHidDevice>& device,
                   const BSTM& frame) {
    std::vector<std::uint8_t> report(SimHidDevice::InputReportBytes, 0);
    std::copy(frame.begin(), frame.end(), report.begin());
    env.hidDevices.deliver(device, report);
}

// Opens the session's USB link to `device` and answers the handshake, each reply once its
// request is written, as a processor whose panel is locked: connected, identified, nothing
// held, then quiet (the password prompt would come next). The link then neither gives up nor
// waits before its idle poll.
inline void openAndHandshake(DeviceSession& session, RecordingEnvironment& env,
                             const std::shared_ptr<SimHidDevice>& device) {
    const auto answerNext = [&](std::size_t count, const BSTM& frame) {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return device->writtenReports().size() == count + 1; }, 5000));
        answer(env, device, frame);
    };
    const std::size_t written = device->writtenReports().size();
    ASSERT_TRUE(session.OpenUsbLink());
    SessionTestAccess::exchangeSink(session).SetLinkTimeout(QuietTimeoutMs);
    answerNext(written, reply(1, Mcs::REPLY_CONNECT));
    const std::string text = "ZX417 V010";
    answerNext(written + 1, reply(1, Mcs::REPLY_IDENTIFY, BSTM(text.begin(), text.end())));
    answerNext(written + 2, reply(1, Mcs::REPLY_LOCK_STATUS, {0, 0, 0, 0, 0, 1}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.IsConnected(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.Unsettled(false).frames.empty(); }, 5000));
    SessionTestAccess::exchangeSink(session).SetLinkTimeout(QuietTimeoutMs);
    SessionTestAccess::exchangeSink(session).SetLinkPollPause(1);
}

} // namespace usb
