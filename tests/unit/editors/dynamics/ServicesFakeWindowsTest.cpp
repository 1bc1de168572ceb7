// The compressor and gate windows reach the program only through the window services:
// driven here against the recording fake, with no main window, a typed value asks for the
// parameter setter and then for the marking of the channel's link group.
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "platform/EditBox.h"
#include "tests/FakeWindowServices.h"
#include "tests/unit/dialogs/DialogTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

void type(DynamicsEditorWindow& w, int index, const char* text) {
    EditBox* box = w.box(index);
    box->setText(text);
    QTest::keyClick(box, Qt::Key_Return);
}

TEST(ServicesFakeWindowsTest, TypedValuesAskForTheSetterThenMarkTheGroup) {
    EnvironmentGuard envGuard;
    FakeWindowServices services;
    TfmCompOut1 comp{*services.model, services}; // channel 2
    TfmGateInB gate{*services.model, services};  // channel 1
    comp.show();
    gate.show();

    type(comp, CompEditorWindow::Threshold, "-12.7"); // half-dB steps: -12.5 dB
    EXPECT_EQ(services.calls, (Calls{"SetCompParam 2 0 -25", "MarkLinkedComp 2"}));

    services.calls.clear();
    type(gate, GateEditorWindow::Threshold, "-40");
    EXPECT_EQ(services.calls, (Calls{"SetGateParam 1 0 -80", "MarkLinkedGate 1"}));
    EXPECT_TRUE(services.sink.sent.empty()) << "the setters, not the windows, send";
}

} // namespace
