// The dialogs reach the program only through the window services: driven here against the
// recording fake, with no main window, each click shows up as the service it asks for.
#include "device/McsCodes.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmLockPassWord.h"
#include "platform/BitmapButton.h"
#include "tests/FakeWindowServices.h"
#include "tests/unit/dialogs/DialogTestSupport.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

void click(BitmapButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
}

class ServicesFakeTest : public ::testing::Test {
protected:
    EnvironmentGuard envGuard_;
    FakeWindowServices services_;
};

TEST_F(ServicesFakeTest, CopyDialogAsksForTheChannelCopyWithRefresh) {
    TfmCopy d{services_};
    d.show();
    d.cbOutSource->setCurrentIndex(1);      // Out2
    d.cbOutDestination->setCurrentIndex(4); // Out5
    click(d.bnOutChCopy);
    click(d.bnInChCopy);
    EXPECT_EQ(services_.calls, (Calls{"CopyChannel 3 6 1", "CopyChannel 0 1 1"}));
    EXPECT_TRUE(services_.sink.sent.empty()) << "the service, not the dialog, sends";
}

TEST_F(ServicesFakeTest, ExitDialogConfirmsOrCancelsThroughTheServices) {
    struct Case {
        const char* name;
        bool ok;
        Calls calls;
        bool disconnectSent;
    };
    const Case cases[] = {
        {"OK", true, {"SetExitConfirmed 1", "CloseMainWindow"}, true},
        {"Cancel", false, {"SetExitConfirmed 0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services_.calls.clear();
        services_.sink.sent.clear();
        TfmExit exit{services_, services_.sink};
        exit.show();
        click(c.ok ? exit.btnOK : exit.btnCancel);
        EXPECT_FALSE(exit.isVisible());
        EXPECT_EQ(services_.calls, c.calls);
        ASSERT_EQ(services_.sink.sent.size(), c.disconnectSent ? 1u : 0u);
        if (c.disconnectSent) {
            EXPECT_EQ(services_.sink.sent[0].code, Mcs::MCS_DISCONNECT);
            EXPECT_EQ(services_.sink.sent[0].queueFlag, 1);
            EXPECT_EQ(services_.sink.sent[0].mode, 1);
        }
    }
}

// Cancelling the password prompt sends the disconnect and leaves closing the link to the
// main window's own timer: the dialog asks for it and touches no timer of another window.
TEST_F(ServicesFakeTest, PasswordCancelStartsTheDisconnect) {
    TfmLockPassWord d{services_, services_.sink};
    d.show();
    click(d.bnCancel);
    EXPECT_EQ(services_.calls, (Calls{"StartDisconnect"}));
    ASSERT_EQ(services_.sink.sent.size(), 1u);
    EXPECT_EQ(services_.sink.sent[0].code, Mcs::MCS_DISCONNECT);
    EXPECT_EQ(services_.sink.sent[0].queueFlag, 1);
    EXPECT_FALSE(d.isVisible());
}

} // namespace
