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

class FormsEnvironment : public RecordingEnvironment {
public:
    // Message boxes are recorded; with realMessageBoxes they are also shown, as the program
    // shows them (modal, until someone closes them).
    bool realMessageBoxes = false;
    // With realFileDialogs the file choosers are the program's own (modal); else cancelled.
    bool realFileDialogs = false;

    int scaleMs(int ms) const override { return ms <= 1 ? ms : std::max(1, ms / 10); }
    void showMessage(QWidget* parent, const QString& title, const QString& text) override {
        RecordingEnvironment::showMessage(parent, title, text);
        if (realMessageBoxes) Environment::showMessage(parent, title, text);
    }
    QString chooseOpenFile(QWidget* parent, const QString& title, const QString& filter) override {
        return realFileDialogs ? Environment::chooseOpenFile(parent, title, filter) : QString();
    }
};

class FormsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = std::make_unique<FormsEnvironment>();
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

    FormsEnvironment* env_ = nullptr;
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
