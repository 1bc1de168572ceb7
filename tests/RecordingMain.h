#pragma once
// The main window with its exit for frames replaced by a recorder, and the fixture the
// main-window form tests derive from.
#include "app/TfmMain.h"
#include "device/LCmd.h"
#include "platform/Environment.h"
#include "tests/RecordedEdits.h"
#include "tests/RecordedHandOver.h"
#include "tests/RecordingEnvironment.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

// A device session whose exit for frames records them, with the edit each came in, instead
// of writing them to a link.
class RecordingSession : public RecordingHandOver<DeviceSession> {
public:
    struct Sent {
        std::uint8_t unitId;
        std::uint8_t command;
        BSTM payload;
        int queueFlag;
        int mode;
        int edit;              // the SendEdit call it came in, counted from 1; 0: handed over alone
        EditedChannel edited;  // the edit's: whose own frame its first is
        FrameChange operation; // the operation it is a step of (SendStep); number 0: none
    };
    std::vector<Sent> sent;

private:
    void record(const LCmd& frame, const HandOver& how) override {
        sent.push_back({frame.GetUnitId(), frame.GetCommand(), frame.GetPayload(), how.queueFlag,
                        how.mode, how.edit, how.edited, how.operation});
    }
};

// The main window on a recording session: every frame the window, the model or a chain hands
// to the session is recorded.
class RecordingMain : public TfmMain {
public:
    using Sent = RecordingSession::Sent;
    RecordingMain()
        : TfmMain(nullptr, std::make_unique<RecordingSession>()),
          sent(static_cast<RecordingSession&>(session()).sent) {}
    std::vector<Sent>& sent;
    std::vector<std::vector<Sent>> edits() const { return recordedEdits(sent); }

    // The frames of one command code, in the order they were handed over.
    std::vector<Sent> sentWith(int code) const {
        std::vector<Sent> out;
        for (const Sent& s : sent)
            if (s.command == code) out.push_back(s);
        return out;
    }
};

// A shown RecordingMain on a RecordingEnvironment, with no scan started and nothing
// recorded yet.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = std::make_unique<RecordingEnvironment>();
        env_ = env.get();
        Environment::set(std::move(env));
        main_ = std::make_unique<RecordingMain>();
        main_->tmStartConnect->stop(); // no scan in these tests
        main_->show();
        main_->sent.clear();
    }
    void TearDown() override {
        main_.reset();
        Environment::set(nullptr);
    }
    RecordingMain& m() { return *main_; }

    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<RecordingMain> main_;
};
