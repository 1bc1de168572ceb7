// Offline and Exit with gains typed just before: while the processor answers, slowly or not,
// every gain and then the disconnect reach it before the link closes; a processor that has
// stopped answering ends the wait by the link's time-outs, and the gains it did not confirm
// are told by name before the editor goes offline or quits. With replies taking 600 ms, each of
// six gains typed just before Exit reaches the processor.
#include "tests/integration/EditorFixture.h"

#include "dialogs/TfmExit.h"
#include "dialogs/TfmProcess.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"

#include <algorithm>
#include <functional>
#include <span>

namespace {

// A gain typed into a strip's box, and the gain word the processor must receive for it.
struct TypedGain {
    int channel;
    const char* text;
    int word; // fader position + 280
    const char* name;
};

constexpr TypedGain SixGains[] = {
    {2, "-1.0", 270, "Out1 gain"}, {3, "-2.0", 260, "Out2 gain"}, {4, "-3.0", 250, "Out3 gain"},
    {5, "-4.0", 240, "Out4 gain"}, {6, "-5.0", 230, "Out5 gain"}, {7, "-6.0", 220, "Out6 gain"},
};

// The two ways of closing the link, as a user takes them.
struct CloseWay {
    const char* name;
    bool quits;
    friend void PrintTo(const CloseWay& c, std::ostream* os) { *os << c.name; }
};

constexpr CloseWay Offline{"Offline", false};
constexpr CloseWay Exit{"Exit", true};

constexpr int ReplyDelayMs = 600; // a processor that answers every frame this late
constexpr int ClosedWithinMs = 30000;

class ClosingLinkTest : public EditorFixture, public ::testing::WithParamInterface<CloseWay> {
protected:
    void connectAndType(const SimFaults& faults, std::span<const TypedGain> gains) {
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
        ASSERT_TRUE(QTest::qWaitFor([] { return !fmNetwork->isVisible(); }, 5000));
        sim_.setFaults(faults);
        sim_.clearLog();
        modalsBefore_ = env_->modals.size();
        for (const TypedGain& g : gains) {
            EditBox* edit = editor().gainEdit(g.channel);
            edit->clear();
            QTest::keyClicks(edit, g.text);
            QTest::keyClick(edit, Qt::Key_Return);
        }
    }

    // Offline's button, or the close box and the exit question's OK; then waits until the
    // link is closed. Watches the progress window meanwhile.
    void closeTheLink() {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [this] {
            if (fmProcess->isVisible() &&
                fmProcess->StatusBar->text() == "Sending changes now , please wait...")
                progressShown_ = true;
        });
        watch.start(20);
        if (GetParam().quits) {
            editor().close();
            ASSERT_TRUE(fmExit->isVisible());
            QTest::mouseClick(fmExit->btnOK, Qt::LeftButton);
        } else {
            QTest::mouseClick(editor().button("rzbMenuLink"), Qt::LeftButton);
        }
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !editor().session().HasOpenLink(); }, ClosedWithinMs));
        EXPECT_FALSE(fmProcess->isVisible()) << "the progress window closed with the drain";
        if (GetParam().quits) {
            EXPECT_FALSE(editor().isVisible()) << "the editor quits";
        } else {
            EXPECT_EQ(editor().session().IsConnected(), 0);
            EXPECT_EQ(editor().button("rzbMenuLink")->caption(), "Offline");
        }
    }

    // The messages shown since the gains were typed that report unconfirmed changes.
    std::vector<QString> reports() const {
        std::vector<QString> found;
        for (const QString& m : env_->messages)
            if (m.startsWith("The link closed before the processor confirmed every change."))
                found.push_back(m);
        return found;
    }

    std::size_t modalsBefore_ = 0;
    bool progressShown_ = false;
};

} // namespace

TEST_P(ClosingLinkTest, SlowProcessorReceivesEveryGainAndThenTheDisconnect) {
    SimFaults slow;
    slow.delayMs = ReplyDelayMs;
    connectAndType(slow, SixGains);
    closeTheLink();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return sim_.requestCount(Mcs::MCS_DISCONNECT) == 1; }, 2000))
        << "the disconnect reached the processor";

    const std::vector<SimLogEntry> log = sim_.log();
    const auto disconnect = std::find_if(
        log.begin(), log.end(), [](const SimLogEntry& e) { return e.code == Mcs::MCS_DISCONNECT; });
    for (const TypedGain& g : SixGains) {
        SCOPED_TRACE(g.name);
        const auto gain = std::find_if(log.begin(), log.end(), [&](const SimLogEntry& e) {
            return e.code == Mcs::GAIN && !e.payload.empty() && e.payload[0] == g.channel;
        });
        ASSERT_NE(gain, log.end()) << "the gain never reached the processor";
        EXPECT_EQ(gain->payload, (BSTM{std::uint8_t(g.channel), std::uint8_t(g.word & 0xFF),
                                       std::uint8_t(g.word >> 8)}));
        EXPECT_LT(gain - log.begin(), disconnect - log.begin()) << "before the disconnect";
    }
    EXPECT_TRUE(reports().empty())
        << "every change was confirmed: " << reports().front().toStdString();
    EXPECT_TRUE(progressShown_) << "seconds of draining show the progress window";
}

TEST_P(ClosingLinkTest, StoppedProcessorEndsByTheTimeOutsAndTheGainsAreNamed) {
    SimFaults stopped;
    stopped.dropAll = true;
    const std::span<const TypedGain> gains(SixGains, 3); // the report names three in full
    connectAndType(stopped, gains);
    closeTheLink();

    ASSERT_EQ(reports().size(), 1u) << "one report of what the processor did not confirm";
    const QString report = reports().front();
    for (const TypedGain& g : gains)
        EXPECT_TRUE(report.contains(g.name)) << g.name << " in: " << report.toStdString();
    EXPECT_TRUE(report.contains("Not sent: ")) << report.toStdString();
    EXPECT_EQ(std::count(env_->modals.begin() + std::ptrdiff_t(modalsBefore_), env_->modals.end(),
                         QString("fmNetwork")),
              0)
        << "the link's end during the drain does not bring the scan dialog";
}

// A processor that answers every frame, some of them twice: the acknowledgements no longer
// pair up with the gains, but every gain and the disconnect arrived, so nothing is reported
// (no "Not confirmed ... Out1 gain, Out2 gain, Out3 gain and 3 more" after a clean close).
// The drain's level request before the disconnect is answered by a reply that names its
// request, and shows that they pair again.
TEST_P(ClosingLinkTest, ProcessorAnsweringSomeFramesTwiceClosesWithoutAReport) {
    SimFaults twice;
    twice.duplicateRequestCodes = {Mcs::GAIN};
    connectAndType(twice, SixGains);
    closeTheLink();
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return sim_.requestCount(Mcs::MCS_DISCONNECT) == 1; }, 2000));
    for (const TypedGain& g : SixGains)
        EXPECT_EQ(sim_.currentImage()[Preset::GainOffset(g.channel)], g.word & 0xFF) << g.name;
    EXPECT_TRUE(reports().empty()) << reports().front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(ClosingLinkTest, ClosingLinkTest, ::testing::Values(Offline, Exit),
                         [](const auto& info) { return std::string(info.param.name); });
