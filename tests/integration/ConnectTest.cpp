#include "tests/integration/EditorFixture.h"

#include "device/McsCodes.h"
#include "dialogs/TfmProcess.h"

#include <QLabel>

using ConnectTest = EditorFixture;

// The editor finds the simulator on its start-up scan, runs the handshake and reads the
// processor's whole state into its model.
TEST_F(ConnectTest, StartUpScanConnectsAndReadsTheWholeImage) {
    PresetImage image = FactoryPresetBlock();
    image[Preset::GainOffset(3)] = 200; // something the factory image does not hold
    image[Preset::TestMode] = 2;
    sim_.setCurrentImage(image);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    const PresetImage& model = editor().model().GetImage();
    EXPECT_TRUE(std::equal(model.begin() + 2, model.end(), image.begin() + 2))
        << "bytes 2..609 as read";
    EXPECT_EQ(editor().label("lbLinkPort")->text(), "Connected Port => ttySIM1");
    EXPECT_EQ(editor().session().IsOnline(), 1);
    // The scan dialog closes on its own evaluation timer, which may come after a fast read.
    EXPECT_TRUE(QTest::qWaitFor([] { return !fmNetwork->isVisible(); }, 5000))
        << "the scan dialog closes on success";
    EXPECT_FALSE(fmProcess->isVisible()) << "the progress window closes after the read";
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_READ_PARAMETERS), 13);
    EXPECT_EQ(sim_.requestCount(Mcs::MCS_GET_PRESET_NAME), 30);
    EXPECT_TRUE(nothingFollowsTheRead()) << "no step of a chain is left after the read";
}

// A processor of another model or version is refused and its link closed.
TEST_F(ConnectTest, HandshakeRefusesWrongModelAndVersion) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"ZX418 V010", "Unit's Type Error !!"},
                 {"ZX417 V011", "Unit's Version Error !!"},
                 {"ZX41", "Unit's Type Error !!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SimFaults faults;
        faults.identifyText = c.text;
        sim_.setFaults(faults);
        env_->messages.clear();
        startEditor();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !env_->messages.empty(); }, 20000));
        EXPECT_EQ(env_->messages.front(), c.message);
        EXPECT_EQ(editor().session().IsOnline(), 0);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !editor().session().HasOpenLink(); }, 5000))
            << "the link is closed";
        EXPECT_EQ(editor().session().IsConnected(), 0);
        main_.reset();
    }
}

// "ZX417 V010" followed by more characters is accepted.
TEST_F(ConnectTest, HandshakeAcceptsLongerIdentityText) {
    SimFaults faults;
    faults.identifyText = "ZX417 V010 build 7";
    sim_.setFaults(faults);
    startEditor();
    EXPECT_TRUE(waitConnectedAndRead());
}
