// The EQ windows' band editing against recording window services: what a user's typing,
// spin clicks, keys, list choices and the reset hand to the link, frame by frame.
#include "tests/FakeWindowServices.h"
#include "tests/RecordingEnvironment.h"
#include "tests/unit/editors/eq/AllEqWindows.h"
#include "tests/unit/editors/eq/EqWindowControls.h"

#include "device/LUnitControl.h"
#include "display/LMyFFTDrawPhase.h"
#include "display/Plot.h"
#include "display/TMyPEQAllpass.h"
#include "editors/eq/EqWindow.h"
#include "editors/eq/TfmPeqRst.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/UpDown.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace {

// One CM_MCS_PEQ frame as the link was handed it.
struct Peq {
    // One decoded PEQ frame. gain and freq are 16-bit codes, and queued is the sink's queueFlag
    // for the frame.
    int ch, band, gain, freq, q, type, bypass, queued;
    bool operator==(const Peq&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Peq& p) {
    return os << "{ch " << p.ch << " band " << p.band << " gain " << p.gain << " freq " << p.freq
              << " q " << p.q << " type " << p.type << " bypass " << p.bypass << " queued "
              << p.queued << "}";
}

// Each wire string is read as hex bytes separated by spaces, and only code 51 frames are kept.
// Byte 6 is the channel, 7 the band, 8..9 the gain (low byte first), 10..11 the frequency, 12 Q,
// 13 the type and 14 bypass; for example, gain bytes 78 00 give 120.
std::vector<Peq> peqFrames(const RecordingSink& sink) {
    std::vector<Peq> out;
    for (const auto& s : sink.sent) {
        if (s.code != 51) continue;
        std::istringstream in(s.wire);
        std::vector<int> b;
        std::string byte;
        while (in >> byte)
            b.push_back(std::stoi(byte, nullptr, 16));
        out.push_back(
            {b[6], b[7], b[8] | b[9] << 8, b[10] | b[11] << 8, b[12], b[13], b[14], s.queueFlag});
    }
    return out;
}

void clickUpArrow(QWidget& w, const char* spin) {
    // The click lands at (8, 3), in the top part of the spin control, which the tests use as its
    // up arrow.
    QTest::mouseClick(child<UpDown>(w, spin), Qt::LeftButton, {}, QPoint(8, 3));
}

// The user picks the next item of a closed list with the keyboard.
void chooseNext(QWidget& w, const char* list) {
    QTest::keyClick(child<QComboBox>(w, list), Qt::Key_Down);
}

QString textOf(QWidget& w, const char* box) {
    return child<EditBox>(w, box)->text();
}

// TearDown clears the global environment, so an environment installed by one test never reaches
// the next.
class EqBandEditing : public ::testing::Test {
protected:
    void TearDown() override { Environment::set(nullptr); }

    // Stores a band in the model as a processor read would (nothing sent).
    void storeBand(int ch, int band, PeqBandRecord r, int bypass = 0) {
        // Raising the bulk flag makes the write count as a processor read, so no frame is recorded
        // for it.
        services.sink.bulk = true;
        services.model->SetPeqBand(ch, band, r, bypass);
        services.sink.bulk = false;
    }
    // Builds and loads a window of type W, then clears the sink and the call log. The tests thus
    // see only what happens after loading.
    template <class W> std::unique_ptr<W> loaded() {
        auto w = std::make_unique<W>(*services.model, services.sink, services);
        w->LoadFromModel(services.model.get());
        services.sink.sent.clear();
        services.calls.clear();
        return w;
    }

    FakeWindowServices services;
};

} // namespace

// Building the windows fires the band table's change event; nothing may be sent for it.
TEST_F(EqBandEditing, BuildingTheWindowsSendsNothing) {
    AllEqWindows all{*services.model, services.sink, services};
    EXPECT_TRUE(services.sink.sent.empty());
    EXPECT_TRUE(services.calls.empty());
    for (EqEditorWindow* w : {(EqEditorWindow*)&all.inA, (EqEditorWindow*)&all.out6}) {
        EXPECT_EQ(w->DragBlock, -1);
        // CurvePlot is checked only after show(), because the plot is built at the first show.
        w->show(); // the plot is built at the first show
        ASSERT_NE(w->CurvePlot, nullptr);
        EXPECT_EQ(w->CurvePlot->GetPhaseMode(), 0);
        // The selector one past the window's band count must not exist.
        EXPECT_EQ(w->findChild<BitmapButton*>(QString("rzbEq%1").arg(w->BandCount() + 1)), nullptr)
            << "only the window's own band selectors exist";
    }
}

TEST_F(EqBandEditing, LoadingShowsBandOneAndSendsNothing) {
    // Gain codes are 120 + 10 x dB: 150 is +3.0 dB and 66 is -5.4 dB. Frequency codes go through
    // CodeToFreq: 170 is 1 kHz and 200 is 2 kHz.
    storeBand(4, 0, {150, 170, 44, 1});   // low shelf, +3.0 dB, 1 kHz, Q 5.0
    storeBand(4, 3, {66, 200, 25, 0}, 1); // -5.4 dB, bypassed
    auto w = loaded<TfmPeqOut3>();
    w->LoadFromModel(services.model.get()); // also outside a bulk update
    EXPECT_TRUE(services.sink.sent.empty());
    EXPECT_EQ(services.model->GetPeqBand(4, 0).q, 44) << "loading stores nothing";
    EXPECT_EQ(child<QComboBox>(*w, "cbPeqBand")->currentIndex(), 0);
    EXPECT_EQ(textOf(*w, "edPeqFrequency"), "1.00K");
    EXPECT_EQ(textOf(*w, "edPeqGain"), "+3.0");
    // The stored Q code 44 is kept in the model, but the box caps a shelf's Q at 3.00.
    EXPECT_EQ(textOf(*w, "edPeqQ"), "3.00") << "a shelf shows at most Q 3.0";
    EXPECT_EQ(child<QComboBox>(*w, "cbPeqType")->currentIndex(), 1);
    EXPECT_EQ(textOf(*w, "edLowFrequency"), "19.7");
    EXPECT_EQ(textOf(*w, "edUpFrequency"), "20.16K");

    // Three Down presses move from band index 0 to 3, the band stored bypassed above.
    chooseNext(*w, "cbPeqBand");
    chooseNext(*w, "cbPeqBand");
    chooseNext(*w, "cbPeqBand");
    EXPECT_EQ(w->peqPeq()->GetNowIndex(), 3);
    EXPECT_EQ(textOf(*w, "edPeqGain"), "-5.4");
    EXPECT_EQ(textOf(*w, "edPeqFrequency"), "2.00K");
    EXPECT_TRUE(child<BitmapButton>(*w, "rzbBypass")->isDown());
    EXPECT_TRUE(services.sink.sent.empty()) << "selecting a band sends nothing";
}

// Exact frames per user action, from a freshly loaded Out3 window (band 1: 0 dB, 40.3 Hz,
// Q 1.7, Peak) or InB window.
TEST_F(EqBandEditing, EachEditHandsTheLinkItsFrames) {
    // Factory band 1 of Out3 (channel 4): gain 120 (0 dB), frequency code 31 (40.3 Hz), Q code 25
    // (1.7), Peak, not bypassed.
    const Peq band1{4, 0, 120, 31, 25, 0, 0, 0};
    // Applies f to a copy of the frame and returns the copy, so each case states only the fields
    // it changes.
    auto with = [](Peq p, std::function<void(Peq&)> f) {
        f(p);
        return p;
    };
    const struct {
        const char* name;
        std::function<void(QWidget&)> act;
        std::vector<Peq> frames;
        const char* box;
        const char* shown;
    } cases[] = {
        {"typed frequency",
         [](QWidget& w) { typeInto(w, "edPeqFrequency", "1kHz"); },
         {with(band1, [](Peq& p) { p.freq = 170; })},
         "edPeqFrequency",
         "1.00K"},
        {"typed gain",
         [](QWidget& w) { typeInto(w, "edPeqGain", "-2.55"); },
         {with(band1, [](Peq& p) { p.gain = 95; })},
         "edPeqGain",
         "-2.5"},
        {"refused text", [](QWidget& w) { typeInto(w, "edPeqQ", "1.2.3"); }, {}, "edPeqQ", "1.70"},
        {"Enter then leaving the box: one commit",
         [](QWidget& w) {
             typeInto(w, "edPeqQ", "10");
             QTest::keyClick(child<EditBox>(w, "edPeqQ"), Qt::Key_Tab);
         },
         {with(band1, [](Peq& p) { p.q = 56; })},
         "edPeqQ",
         "10.10"},
        {"type becomes a shelf: the Q rule sends twice",
         [](QWidget& w) { chooseNext(w, "cbPeqType"); },
         {with(band1, [](Peq& p) { p.type = 1, p.q = 10; }),
          with(band1, [](Peq& p) { p.type = 1, p.q = 10; })},
         "edPeqQ",
         "0.71"},
        {"spin up",
         [](QWidget& w) { clickUpArrow(w, "udPeqFrequency"); },
         {with(band1, [](Peq& p) { p.freq = 32; })},
         "edPeqFrequency",
         "41.2"},
        {"spin up at the top sends the band again",
         [](QWidget& w) {
             typeInto(w, "edPeqGain", "12");
             clickUpArrow(w, "udPeqGain");
         },
         {with(band1, [](Peq& p) { p.gain = 240; }), with(band1, [](Peq& p) { p.gain = 240; })},
         "edPeqGain",
         "+12.0"},
        {"nudge keys",
         [](QWidget& w) {
             // Right raises the frequency one code, Down lowers the gain 0.1 dB and Plus raises Q
             // one code. The A key sends nothing, so four keys give three frames.
             auto* focus = child<EditBox>(w, "edFocus");
             QTest::keyClick(focus, Qt::Key_Right);
             QTest::keyClick(focus, Qt::Key_Down);
             QTest::keyClick(focus, Qt::Key_Plus);
             QTest::keyClick(focus, Qt::Key_A);
         },
         {with(band1, [](Peq& p) { p.freq = 32; }),
          with(band1, [](Peq& p) { p.freq = 32, p.gain = 119; }),
          with(band1, [](Peq& p) { p.freq = 32, p.gain = 119, p.q = 26; })},
         "edPeqQ",
         "1.80"},
        {"band bypass",
         [](QWidget& w) { QTest::mouseClick(child<BitmapButton>(w, "rzbBypass"), Qt::LeftButton); },
         {with(band1, [](Peq& p) { p.bypass = 1; })},
         "edPeqGain",
         "+0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model per case restores the factory bands, so every case starts from band1. The
        // window is shown and activated because key input needs an active window.
        services.model = std::make_unique<LUnitControl>(services.sink); // factory bands
        auto w = loaded<TfmPeqOut3>();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        c.act(*w);
        EXPECT_EQ(peqFrames(services.sink), c.frames);
        EXPECT_EQ(textOf(*w, c.box), c.shown);
        if (!c.frames.empty()) {
            // After any edit the last request marks the link group of output channel 4, no refresh
            // is left pending, and the model holds the last frame's band.
            EXPECT_EQ(services.calls.back(), "MarkLinkedPeqOut 4");
            EXPECT_EQ(w->RefreshPending, 0);
            const Peq& last = c.frames.back();
            EXPECT_EQ(services.model->GetPeqBand(4, 0),
                      (PeqBandRecord{std::uint16_t(last.gain), std::uint16_t(last.freq),
                                     std::uint8_t(last.q), std::uint8_t(last.type)}));
        }
    }
}

TEST_F(EqBandEditing, InputWindowsCommitTheirOwnChannelAndMarkInputs) {
    auto w = loaded<TfmPeqInB>();
    w->show();
    typeInto(*w, "edPeqFrequency", "500");
    // InB is channel 1, and 500 Hz is frequency code 140.
    EXPECT_EQ(peqFrames(services.sink), (std::vector<Peq>{{1, 0, 120, 140, 25, 0, 0, 0}}));
    EXPECT_EQ(services.calls.back(), "MarkLinkedPeqIn 1");
}

TEST_F(EqBandEditing, TheMouseWheelChangesNoList) {
    auto w = loaded<TfmPeqOut1>();
    w->show();
    for (const char* name : {"cbPeqBand", "cbPeqType"}) {
        SCOPED_TRACE(name);
        auto* list = child<QComboBox>(*w, name);
        const int before = list->currentIndex();
        // One notch downward (-120) is sent straight to each list, and neither list may change its
        // selection.
        QWheelEvent wheel(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        EXPECT_EQ(list->currentIndex(), before);
    }
    EXPECT_TRUE(services.sink.sent.empty());
}

// The reset, from its button through the dialog's OK: per band from the last to the first,
// an always-queued factory frame and then the commit's coalescing one; band 1 selected after.
TEST_F(EqBandEditing, ResetSendsEveryBandTwiceLastBandFirst) {
    // When the reset dialog opens, the scripted environment clicks its OK button at once.
    auto env = std::make_unique<RecordingEnvironment>();
    env->modal = RecordingEnvironment::Modal::Script;
    env->script = [](QDialog& d) {
        QTest::mouseClick(child<BitmapButton>(d, "btnOK"), Qt::LeftButton);
    };
    Environment::set(std::move(env));
    TfmPeqRst dialog{services};
    // The globals point at locals for this test and are cleared at its end.
    fmPeqRst = &dialog;
    const struct {
        int channel;
        std::vector<int> factory; // band 1 first
    } cases[] = {{1, {49, 101, 148, 200, 255}}, {5, {31, 71, 118, 161, 200, 240, 270}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // Bands 1 and 2 are made non-factory, and band 2 is selected before the reset. The reset
        // must then restore every band and return the selection to band 1.
        storeBand(c.channel, 0, {200, 100, 44, 2}, 1);
        storeBand(c.channel, 1, {30, 10, 3, 4});
        std::unique_ptr<EqEditorWindow> w;
        if (c.channel == 1) {
            w = loaded<TfmPeqInB>();
            fmPeqInB = static_cast<TfmPeqInB*>(w.get());
        } else {
            w = loaded<TfmPeqOut4>();
            fmPeqOut4 = static_cast<TfmPeqOut4*>(w.get());
        }
        w->show();
        chooseNext(*w, "cbPeqBand");
        QTest::mouseClick(child<BitmapButton>(*w, "vrbEqReset"), Qt::LeftButton);

        const auto frames = peqFrames(services.sink);
        const int bands = static_cast<int>(c.factory.size());
        ASSERT_EQ(static_cast<int>(frames.size()), 2 * bands);
        for (int i = 0; i < bands; ++i) {
            const int band = bands - 1 - i;
            // For each band, last first, the first frame has queueFlag 1 and the second has 0.
            // Both carry the factory values: 0 dB, Q code 25, Peak, not bypassed.
            const Peq factory{c.channel, band, 120, c.factory[band], 25, 0, 0, 1};
            EXPECT_EQ(frames[2 * i], factory);
            EXPECT_EQ(frames[2 * i + 1], (Peq{c.channel, band, 120, c.factory[band], 25, 0, 0, 0}));
            EXPECT_EQ(services.model->GetPeqBand(c.channel, band),
                      (PeqBandRecord{120, std::uint16_t(c.factory[band]), 25, 0}));
            EXPECT_FALSE(services.model->IsPeqBandBypassed(c.channel, band));
        }
        EXPECT_EQ(child<QComboBox>(*w, "cbPeqBand")->currentIndex(), 0);
        EXPECT_EQ(w->peqPeq()->GetNowIndex(), 0);
        EXPECT_FALSE(dialog.isVisible());
        // Clearing the sink here keeps the next channel's frame count free of this one's frames.
        services.sink.sent.clear();
    }
    fmPeqInB = nullptr;
    fmPeqOut4 = nullptr;
    fmPeqRst = nullptr;
}
