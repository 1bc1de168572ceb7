#pragma once
// The whole set of forms built as at start-up, with modal dialogs recorded instead of run,
// no start-up scan, and the splash time-out shortened.
#include "app/Startup.h"
#include "app/TfmMain.h"
#include "platform/Environment.h"
#include "tests/RecordingEnvironment.h"

#include <QAction>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The recording environment with every timer ten times shorter (the splash time-out too).
inline std::unique_ptr<RecordingEnvironment> formsEnvironment() {
    auto env = std::make_unique<RecordingEnvironment>();
    env->scale = [](int ms) { return ms <= 1 ? ms : std::max(1, ms / 10); };
    return env;
}

class FormsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = formsEnvironment();
        env_ = env.get();
        Environment::set(std::move(env));
        main_ = CreateForms();
        main_->tmStartConnect->stop(); // no scan for a processor
    }
    void TearDown() override {
        main_.reset();
        Environment::set(nullptr);
    }

    TfmMain& m() { return *main_; }
    // Chooses a language as the user does, through its menu item.
    void choose(const char* languageItem) { m().menuItem(languageItem)->trigger(); }

    RecordingEnvironment* env_ = nullptr;
    std::unique_ptr<TfmMain> main_;
};

// The 41 forms in their creation order.
inline const std::vector<QString>& formCreationTable() {
    static const std::vector<QString> table = {
        "fmMain",        "fmHidData",      "fmMemo",         "fmAbout",
        "fmInDelay",     "fmOutDelay",     "fmRs232Code",    "fmRs232CodeEnglish",
        "fmChNameList",  "fmChannelName",  "fmCopy",         "fmTest",
        "fmExit",        "fmNetwork",      "fmNetworkSetup", "fmProcess",
        "fmInformation", "fmLockPassWord", "fmRecallPreset", "fmStorePreset",
        "fmStoreName",   "fmLinkSel",      "fmLockSetup",    "fmPeqRst",
        "fmPeqInA",      "fmPeqOut1",      "fmPeqOut2",      "fmPeqOut4",
        "fmPeqOut3",     "fmPeqOut5",      "fmGateInA",      "fmGateInB",
        "fmPeqInB",      "fmPeqOut6",      "fmCompOut1",     "fmCompOut2",
        "fmCompOut3",    "fmCompOut4",     "fmCompOut5",     "fmCompOut6",
        "fmMatrix",
    };
    return table;
}
