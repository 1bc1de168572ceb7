#pragma once
// A recording main window and an environment that shows modal dialogs without blocking,
// records message boxes and runs the dialogs' 100 ms timers ten times faster (longer
// timers, such as the main window's disconnect timer, keep their length).
#include "DialogTestSupport.h"

#include "dialogs/TfmInformation.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// The recording main window as fmMain (no start-up scan), the environment above, an
// information dialog, and user settings kept in a directory of the test's own.
class PanelDialogsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto env = std::make_unique<RecordingEnvironment>();
        env->modal = RecordingEnvironment::Modal::Show;
        env->scale = [](int ms) { return ms <= 100 ? std::max(1, ms / 10) : ms; };
        env_ = env.get();
        Environment::set(std::move(env));
        ASSERT_TRUE(settingsDir_.isValid());
        for (auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(QSettings::NativeFormat, scope, settingsDir_.path());
        main_ = std::make_unique<RecordingMain>();
        main_->tmStartConnect->stop();
        fmMain = main_.get();
        info_ = std::make_unique<TfmInformation>(*main_);
        fmInformation = info_.get();
    }
    void TearDown() override {
        fmInformation = nullptr;
        info_.reset();
        fmMain = nullptr;
        main_.reset();
        Environment::set(nullptr);
    }
    // The frames sent with this command code.
    std::vector<RecordingMain::Sent> sentWith(std::uint8_t code) const {
        return main_->sentWith(code);
    }

    RecordingEnvironment* env_ = nullptr;
    QTemporaryDir settingsDir_;
    std::unique_ptr<RecordingMain> main_;
    std::unique_ptr<TfmInformation> info_;
};
