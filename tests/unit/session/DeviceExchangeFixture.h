#pragma once
// The exchange alone: crafted replies in, the frames and link settings it hands to a recording
// sink out. No link, no session, no window. The fixture its tests share: the exchange on a
// recording sink with fast timers, and the helpers that bring it online and read what it sent.
#include "device/ChangeNames.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "device/PresetBlock.h"
#include "session/DeviceExchange.h"
#include "tests/RecordingEnvironment.h"
#include "tests/TestFrames.h"
#include "tests/unit/session/RecordingExchangeSink.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

// Prints an unfinished operation as its key, fill-ins and outcome in a failed expectation.
inline void PrintTo(const UnfinishedOperation& op, std::ostream* os) {
    const ChangeNames::Name& name = op.change.name;
    *os << (name.key ? name.key : "(none)") << " " << name.arg1.toStdString() << " outcome "
        << int(op.outcome);
}

using X = DeviceExchange;

// The tests' environment with every timer ten times shorter (the unlock prompt's delay
// 100 ms), for the life of a test.
struct FastTimers {
    FastTimers() {
        auto env = std::make_unique<RecordingEnvironment>();
        env->scale = [](int ms) { return std::max(1, ms / 10); };
        Environment::set(std::move(env));
    }
    ~FastTimers() { Environment::set(nullptr); }
};

// The identity of a processor this editor edits.
inline const BSTM Identity{'Z', 'X', '4', '1', '7', ' ', 'V', '0', '1', '0'};

// A preset file's body: the model's own image.
inline PresetFileBody bodyOf(const LUnitControl& m) {
    PresetFileBody body{};
    std::copy_n(m.GetImage().begin() + PresetFile::ImageOffset, PresetFile::BodySize, body.begin());
    return body;
}
class DeviceExchangeTest : public ::testing::Test {
protected:
    FastTimers timers; // first: the exchange's timer takes its interval when it is built
    RecordingExchangeSink sink;
    LUnitControl model{sink};
    DeviceExchange x{sink, model};

    // The timer with which a waiting chain looks at its link.
    QTimer& stepWatch() { return *x.findChild<QTimer*>("tmStepWatch"); }

    void take(std::uint8_t code, BSTM payload = {}) { x.TakeFrame(reply(1, code, payload)); }
    // The state after a connect: the processor answered and was identified. onlineTimeoutMs:
    // the link's time-out once identified (USB's is 5000).
    void goOnline(int onlineTimeoutMs = 1000) {
        x.LinkOpened(onlineTimeoutMs);
        take(Mcs::REPLY_CONNECT);
        take(Mcs::REPLY_IDENTIFY, Identity);
        take(Mcs::REPLY_LOCK_STATUS, BSTM(6, 0));
        take(Mcs::REPLY_PRESET_FLAGS, BSTM(30, 0));
        take(Mcs::REPLY_PRESET_NUMBER, {0});
        for (int i = 0; i < 30; ++i)
            take(Mcs::REPLY_PRESET_NAME, nameReply(i));
        for (int k = 0; k < 13; ++k)
            take(Mcs::MCS_PARAMETER_BLOCK, block(k));
        sink.clear();
    }
    static BSTM nameReply(int i) {
        BSTM p{std::uint8_t(i)};
        p.insert(p.end(), 14, ' ');
        return p;
    }
    static BSTM block(int k, std::uint8_t fill = 0) {
        BSTM p{std::uint8_t(k)};
        p.insert(p.end(), 50, fill);
        return p;
    }
    std::vector<BSTM> payloadsOf(int code) const {
        std::vector<BSTM> out;
        for (const auto& s : sink.sent)
            if (s.code == code) out.push_back(s.payload);
        return out;
    }
};
