#pragma once
// An environment that shows modal dialogs without blocking, records message boxes and runs
// the dialogs' 100 ms timers ten times faster (longer timers, such as the main window's
// disconnect timer, keep their length), with an information dialog on either the window
// services fake or a recording main window.
#include "DialogTestSupport.h"

#include "dialogs/TfmInformation.h"
#include "tests/FakeWindowServices.h"

#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

// The environment above, and user settings kept in a directory of the test's own.
class PanelEnvironmentFixture : public ::testing::Test {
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
    }
    void TearDown() override { Environment::set(nullptr); }

    RecordingEnvironment* env_ = nullptr;
    QTemporaryDir settingsDir_;
};

// The window services fake and an information dialog on it (fmInformation): a dialog under
// test is built on services_ and services_.sink.
class PanelDialogsFakeFixture : public PanelEnvironmentFixture {
protected:
    void SetUp() override {
        PanelEnvironmentFixture::SetUp();
        info_ = std::make_unique<TfmInformation>(services_);
        fmInformation = info_.get();
    }
    void TearDown() override {
        fmInformation = nullptr;
        info_.reset();
        PanelEnvironmentFixture::TearDown();
    }
    std::vector<RecordingSink::Sent>& sent() { return services_.sink.sent; }
    // The frames sent with this command code.
    std::vector<RecordingSink::Sent> sentWith(std::uint8_t code) const {
        std::vector<RecordingSink::Sent> out;
        for (const auto& s : services_.sink.sent)
            if (s.code == code) out.push_back(s);
        return out;
    }

    FakeWindowServices services_;
    std::unique_ptr<TfmInformation> info_;
};

// The recording main window (no start-up scan) and an information dialog on it.
class PanelDialogsFixture : public PanelEnvironmentFixture {
protected:
    void SetUp() override {
        PanelEnvironmentFixture::SetUp();
        main_ = std::make_unique<RecordingMain>();
        main_->tmStartConnect->stop();
        info_ = std::make_unique<TfmInformation>(*main_);
        fmInformation = info_.get();
    }
    void TearDown() override {
        fmInformation = nullptr;
        info_.reset();
        main_.reset();
        PanelEnvironmentFixture::TearDown();
    }
    // The frames sent with this command code.
    std::vector<RecordingMain::Sent> sentWith(std::uint8_t code) const {
        return main_->sentWith(code);
    }

    std::unique_ptr<RecordingMain> main_;
    std::unique_ptr<TfmInformation> info_;
};
