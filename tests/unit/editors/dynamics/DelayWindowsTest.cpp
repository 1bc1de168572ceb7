// The delay windows: typed values and slider moves store and send the delay word, link
// groups follow at once, loading shows the model without sending, refused texts come back.
// Built on the window services fake: the windows store and send through the model alone.
#include "app/LanguageTable.h"
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "editors/dynamics/TfmInDelay.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "platform/EditBox.h"
#include "platform/TrackBar.h"
#include "tests/FakeWindowServices.h"

#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Each window under test gets the fake's model and services. Sent frames are recorded by the
// fake's sink.
class DelayWindowsTest : public ::testing::Test {
protected:
    LUnitControl& model() { return *services_.model; }
    std::vector<RecordingSink::Sent>& sent() { return services_.sink.sent; }

    // Stores without sending, as a refresh does.
    void store(std::function<void()> change) {
        // While bulk is on, the model stores the change but nothing is sent, which lets tests set
        // up state without recording frames.
        services_.sink.bulk = true;
        change();
        services_.sink.bulk = false;
    }
    // The channel byte of each DELAY payload that was sent, in the order sent.
    std::vector<int> delayChannels() const {
        std::vector<int> channels;
        for (const BSTM& payload : services_.sentPayloads(Mcs::DELAY))
            channels.push_back(payload.at(0));
        return channels;
    }
    // The channels of each edit's frames (CommandSink::SendEdit), in the order handed over.
    std::vector<std::vector<int>> editChannels() const {
        // One inner list per edit, in the order the edits were handed over, so a linked group's
        // frames can be checked as a single edit.
        std::vector<std::vector<int>> edits;
        for (const auto& edit : services_.sink.edits()) {
            edits.emplace_back();
            for (const RecordingSink::Sent& frame : edit)
                edits.back().push_back(FakeWindowServices::payloadOf(frame).at(0));
        }
        return edits;
    }
    static EditBox* edit(DelayEditorWindow& w, const char* prefix, int row) {
        // Controls are found by object name, built by the window from the prefix and the row.
        return w.findChild<EditBox*>(w.rowName(prefix, row));
    }
    static TrackBar* bar(DelayEditorWindow& w, int row) {
        return w.findChild<TrackBar*>(w.rowName("isDelay", row));
    }
    static QString label(DelayEditorWindow& w, const char* prefix, int row) {
        return w.findChild<QLabel*>(w.rowName(prefix, row))->text();
    }
    // Types text into the box and presses Enter.
    static void type(EditBox* box, const char* text) {
        box->clear();
        QTest::keyClicks(box, text);
        // Return commits the typed text, just as Enter does in the refused-text cases.
        QTest::keyClick(box, Qt::Key_Return);
    }
    static void leave(EditBox* box) {
        // The FocusOut event is delivered straight to the box, so a commit on leaving can be
        // tested without a real focus change.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }

    FakeWindowServices services_;
};

struct RowTexts {
    const char* ms;
    const char* m;
    const char* ft;
};

// One row is checked as a whole: the slider position, the three unit boxes, and the time label,
// which is the ms text followed by "ms".
void expectRow(DelayEditorWindow& w, int row, int position, const RowTexts& t) {
    EXPECT_EQ(w.findChild<TrackBar*>(w.rowName("isDelay", row))->position(), position);
    EXPECT_EQ(w.findChild<EditBox*>(w.rowName("edDelayMs", row))->text(), t.ms);
    EXPECT_EQ(w.findChild<EditBox*>(w.rowName("edDelayM", row))->text(), t.m);
    EXPECT_EQ(w.findChild<EditBox*>(w.rowName("edDelayFt", row))->text(), t.ft);
    EXPECT_EQ(w.findChild<QLabel*>(w.rowName("lbFftDelayTime", row))->text(), QString(t.ms) + "ms");
}

} // namespace

TEST_F(DelayWindowsTest, EveryRowHasItsNamedControls) {
    TfmOutDelay out{model(), services_};
    TfmInDelay in{model(), services_};
    const char* prefixes[] = {"rzgGain",    "imDelaySlider", "edDelayMs",   "edDelayM",
                              "edDelayFt",  "lbDelayMs",     "lbDelayM",    "lbDelayFt",
                              "isDelay",    "imDelay",       "lbDelayShow", "lbFftDelayTime",
                              "lbDelayLine"};
    for (int r = 0; r < 6; ++r)
        for (const char* p : prefixes) {
            SCOPED_TRACE(out.rowName(p, r).toStdString());
            EXPECT_NE(out.findChild<QWidget*>(out.rowName(p, r)), nullptr);
        }
    // Output rows are named from 1 ("Out3" for row 2), while input rows are named by letter ("InB"
    // for row 1).
    EXPECT_EQ(out.rowName("edDelayMs", 2), "edDelayMsOut3");
    EXPECT_EQ(in.rowName("edDelayMs", 1), "edDelayMsInB");
    EXPECT_NE(in.findChild<QLabel*>("Label1"), nullptr);
    EXPECT_EQ(bar(out, 0)->maximum(), 32640);
    EXPECT_EQ(bar(in, 3)->maximum(), 65280);
    EXPECT_EQ(edit(out, "edDelayFt", 5)->text(), "0.000");
    EXPECT_FALSE(bar(in, 2)->isEnabled()) << "rows C and D have no input behind them";
}

TEST_F(DelayWindowsTest, TypedValuesInEachUnitSendTheWord) {
    const struct {
        const char* name;
        const char* prefix;
        int row;
        const char* text;
        int position;
        RowTexts shown;
    } cases[] = {
        {"Out1 ms", "edDelayMs", 0, "2.083", 100, {"2.083", "0.716", "2.348"}},
        {"Out2 m", "edDelayM", 1, "1", 140, {"2.917", "1.002", "3.287"}},
        {"Out3 ft", "edDelayFt", 2, "19.447", 828, {"17.250", "5.925", "19.440"}},
        {"Out4 ms above", "edDelayMs", 3, "700", 32640, {"680.000", "233.580", "766.329"}},
        {"Out5 m above", "edDelayM", 4, "300", 32640, {"680.000", "233.580", "766.329"}},
        {"Out6 dB suffix", "edDelayMs", 5, "5dB", 240, {"5.000", "1.718", "5.635"}},
    };
    TfmOutDelay out{model(), services_};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sent().clear();
        type(edit(out, c.prefix, c.row), c.text);
        expectRow(out, c.row, c.position, c.shown);
        ASSERT_EQ(sent().size(), 1u);
        // Output row r is channel r + 2, so channels 0 and 1 are left for the inputs.
        const int ch = c.row + 2;
        EXPECT_EQ(sent()[0].code, Mcs::DELAY);
        // The payload is the channel byte followed by the position, low byte first. For example,
        // 828 = 0x033C is sent as {4, 0x3C, 0x03}.
        EXPECT_EQ(FakeWindowServices::payloadOf(sent()[0]),
                  (BSTM{std::uint8_t(ch), std::uint8_t(c.position & 0xFF),
                        std::uint8_t(c.position >> 8)}));
        EXPECT_EQ(model().GetDelay(ch), c.position);
    }
}

TEST_F(DelayWindowsTest, EnterThenLeavingCommitsOnce) {
    TfmOutDelay out{model(), services_};
    EditBox* ms = edit(out, "edDelayMs", 0);
    type(ms, "2.083");
    // Leaving right after Enter sends nothing more, because the text has not changed since the
    // commit.
    leave(ms);
    EXPECT_EQ(delayChannels(), std::vector<int>{2});
    EXPECT_EQ(ms->text(), "2.083");
    ms->setText("4");
    leave(ms); // leaving the box commits too
    // "4" ms × 48 = 192. It reaches the slider and a second frame only through the focus-out.
    EXPECT_EQ(bar(out, 0)->position(), 192);
    EXPECT_EQ(delayChannels(), (std::vector<int>{2, 2}));
}

TEST_F(DelayWindowsTest, RefusedTextComesBackAndSendsNothing) {
    TfmOutDelay out{model(), services_};
    EditBox* ms = edit(out, "edDelayMs", 0);
    type(ms, "2.083");
    sent().clear();
    const struct {
        const char* text;
        const char* shown; // what the box shows afterwards
    } cases[] = {
        {"5ms", "2.083"}, {"1.2.3", "2.083"}, {"--5", "2.083"},
        {"", "2.083"},    {"2.083", "2.083"}, {"5-", "5-"}, // no number: left as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        type(ms, c.text);
        EXPECT_EQ(ms->text(), c.shown);
        EXPECT_EQ(bar(out, 0)->position(), 100);
    }
    EXPECT_TRUE(sent().empty());
    // From 100, "-4" is accepted as 0 and sent. The second "-4" is then at 0 already, so it is
    // refused and "0.000" is shown again.
    type(ms, "-4");
    EXPECT_EQ(bar(out, 0)->position(), 0);
    type(ms, "-4");
    EXPECT_EQ(ms->text(), "0.000");
    EXPECT_EQ(ms->cursorPosition(), 5) << "caret at the end";
    EXPECT_EQ(delayChannels(), std::vector<int>{2});
}

TEST_F(DelayWindowsTest, OutputGroupFollowsAtOnceEachMemberSendingOnce) {
    constexpr int Out1 = 2, Out2 = 3, Out3 = 4;
    store([&] {
        // Out1's mask 0b111 links Out1, Out2 and Out3, while the other two masks are cleared.
        model().SetLinkMask(Out1, 0b111);
        model().SetLinkMask(Out2, 0);
        model().SetLinkMask(Out3, 0);
    });
    TfmOutDelay out{model(), services_};
    type(edit(out, "edDelayMs", 1), "2.083");
    // The edited channel goes first and the rest of the group follows in channel order. All of
    // them are sent within one edit.
    EXPECT_EQ(delayChannels(), (std::vector<int>{Out2, Out1, Out3}));
    EXPECT_EQ(editChannels(), (std::vector<std::vector<int>>{{Out2, Out1, Out3}}))
        << "the group's delays go as one edit";
    for (int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        expectRow(out, row, 100, {"2.083", "0.716", "2.348"});
        EXPECT_EQ(model().GetDelay(row + 2), 100);
    }
    EXPECT_EQ(bar(out, 3)->position(), 0) << "Out4 is not in the group";
    sent().clear();
    bar(out, 0)->setPosition(500);
    EXPECT_EQ(delayChannels(), (std::vector<int>{Out1, Out2, Out3}));
    EXPECT_EQ(editChannels(), (std::vector<std::vector<int>>{{Out1, Out2, Out3}}));
    for (int row : {0, 1, 2})
        EXPECT_EQ(bar(out, row)->position(), 500);
}

TEST_F(DelayWindowsTest, AllSixLinkedEachSendOnce) {
    store([&] {
        model().SetLinkMask(2, 0b111111);
        for (int ch = 3; ch < 8; ++ch)
            model().SetLinkMask(ch, 0);
    });
    TfmOutDelay out{model(), services_};
    bar(out, 5)->setPosition(1234);
    // The moved output, channel 7, is sent first, then channels 2 to 6.
    EXPECT_EQ(delayChannels(), (std::vector<int>{7, 2, 3, 4, 5, 6}));
    EXPECT_EQ(editChannels(), (std::vector<std::vector<int>>{{7, 2, 3, 4, 5, 6}}));
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(bar(out, row)->position(), 1234);
}

TEST_F(DelayWindowsTest, OddMasksMoveNoOtherOutput) {
    // Out2's bit is in no mask at or below it: it mirrors onto nothing, and the model holds
    // the new delay for Out2 alone (it once stored it for Out1 and Out3 too).
    store([&] {
        model().SetLinkMask(2, 0b101);
        model().SetLinkMask(3, 0);
        model().SetLinkMask(4, 0b100);
    });
    TfmOutDelay out{model(), services_};
    // Only channel 3 is sent, and every other row's slider and model delay stay at 0.
    bar(out, 1)->setPosition(300);
    EXPECT_EQ(delayChannels(), std::vector<int>{3});
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const int expected = row == 1 ? 300 : 0;
        EXPECT_EQ(bar(out, row)->position(), expected);
        EXPECT_EQ(model().GetDelay(row + 2), expected);
    }
}

TEST_F(DelayWindowsTest, LoadingShowsTheModelWithoutSending) {
    store([&] {
        model().SetDelay(2, 100);
        // Channel 5 is output row 3. Its word is above the output maximum, so the slider shows it
        // at 32640.
        model().SetDelay(5, 40000); // above 680 ms
        model().SetDelay(0, 200);
        model().SetDelay(1, 4464);
    });
    TfmOutDelay out{model(), services_};
    TfmInDelay in{model(), services_};
    out.LoadFromModel(&model()); // no bulk update: loading writes and sends nothing
    expectRow(out, 0, 100, {"2.083", "0.716", "2.348"});
    expectRow(out, 3, 32640, {"680.000", "233.580", "766.329"});
    EXPECT_EQ(model().GetDelay(5), 40000) << "the stored word is kept as read";
    in.LoadFromModel(&model());
    expectRow(in, 0, 200, {"2.083", "0.716", "2.348"});
    // 4464 is within the input range, so the slider shows it unchanged.
    EXPECT_EQ(bar(in, 1)->position(), 4464);
    EXPECT_TRUE(sent().empty());
    // 65535 is past the input maximum, so the slider shows it clamped to 65280 while the model
    // keeps 65535.
    store([&] { model().SetDelay(1, 65535); });
    in.LoadFromModel(&model());
    EXPECT_EQ(bar(in, 1)->position(), 65280);
    EXPECT_EQ(model().GetDelay(1), 65535) << "the input's word is kept";
    EXPECT_TRUE(sent().empty());
}

TEST_F(DelayWindowsTest, LoadingALinkedGroupKeepsEveryStoredWord) {
    store([&] {
        model().SetLinkMask(2, 0b11);
        model().SetLinkMask(3, 0);
    });
    store([&] { model().SetDelay(2, 100); });
    PresetImage image = model().GetImage();
    const int out2 = Preset::DelayOffset(3);
    // The two bytes are written to Out2's delay offset low byte first, which makes 0x012C = 300,
    // the value the slider and model are checked for below.
    image[out2] = 0x2C; // Out2 differs from its leader, as a read from the processor may give
    image[out2 + 1] = 0x01;
    TfmOutDelay out{model(), services_};
    services_.sink.bulk = true;
    // Each packet is its index k followed by PacketSize bytes of the image, with zeros past
    // Preset::Size. Bulk stays on, so receiving the packets sends nothing.
    for (int k = 0; k <= LUnitControl::LastParameterPacket; ++k) {
        BSTM p{std::uint8_t(k)};
        for (int j = 0; j < LUnitControl::PacketSize; ++j) {
            const int at = LUnitControl::PacketSize * k + j;
            p.push_back(at < Preset::Size ? image[at] : 0);
        }
        model().ReceiveParameterPacket(p);
    }
    services_.sink.bulk = false;
    out.LoadFromModel(&model());
    EXPECT_EQ(bar(out, 0)->position(), 100);
    // Out2 keeps its own 300, even though Out1 at 100 leads its group.
    EXPECT_EQ(bar(out, 1)->position(), 300);
    EXPECT_EQ(model().GetDelay(3), 300);
    EXPECT_TRUE(sent().empty());
}

TEST_F(DelayWindowsTest, InputRowsSendOnceAndMirrorTheDisplay) {
    TfmInDelay in{model(), services_};
    type(edit(in, "edDelayMs", 0), "2.083");
    expectRow(in, 0, 200, {"2.083", "0.716", "2.348"});
    ASSERT_EQ(sent().size(), 1u);
    // Input steps are twice as fine, so 2.083 ms is position 200 = 0xC8 on channel 0.
    EXPECT_EQ(FakeWindowServices::payloadOf(sent()[0]), (BSTM{0, 0xC8, 0x00}));
    type(edit(in, "edDelayMs", 1), "700");
    expectRow(in, 1, 65280, {"680.000", "233.580", "766.329"});

    store([&] {
        model().SetLinkMask(0, 0b11);
        model().SetLinkMask(1, 0);
    });
    sent().clear();
    // Only channel 1 is sent, yet row A and the model's channel 0 show the same 200, because InA's
    // mask 0b11 links both inputs.
    type(edit(in, "edDelayMs", 1), "2.083"); // InB follows InA
    EXPECT_EQ(delayChannels(), std::vector<int>{1});
    expectRow(in, 0, 200, {"2.083", "0.716", "2.348"});
    expectRow(in, 1, 200, {"2.083", "0.716", "2.348"});
    EXPECT_EQ(model().GetDelay(0), 200);

    sent().clear();
    // Row C has no channel behind it, so its box goes back to "0.000" and nothing is sent.
    type(edit(in, "edDelayMs", 2), "5"); // row C has no channel
    EXPECT_EQ(edit(in, "edDelayMs", 2)->text(), "0.000");
    EXPECT_TRUE(sent().empty());
}

TEST_F(DelayWindowsTest, DraggingTheDelayPictureSetsTheSlider) {
    TfmOutDelay out{model(), services_};
    auto* line = out.findChild<QLabel*>("lbDelayLineOut1");
    auto* picture = out.findChild<QLabel*>("imDelayOut1");
    ASSERT_EQ(line->width(), 470);
    auto send = [&](QEvent::Type type, QPoint at) {
        QMouseEvent e(type, at, line->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(line, &e);
    };
    send(QEvent::MouseMove, {22, 14});
    EXPECT_EQ(bar(out, 0)->position(), 0) << "no drag without a press on the picture";
    // Pressing 25 px left of the picture, on the line label, starts a drag.
    send(QEvent::MouseButtonPress, {picture->x() - 25, 14});
    EXPECT_EQ(out.Dragging, 1);
    const struct {
        int x;
        int position;
        const char* line;
    } moves[] = {{22, 601, "-"},
                 {1000, 32640, "---------------------------------------------------------------"},
                 {0, 0, ""}};
    // The slider takes each drag position. The line label grows by dashes, from one dash for a 7
    // px travel to 63 dashes at the end.
    for (const auto& mv : moves) {
        SCOPED_TRACE(mv.x);
        send(QEvent::MouseMove, {mv.x, 14});
        EXPECT_EQ(bar(out, 0)->position(), mv.position);
        EXPECT_EQ(line->text(), mv.line);
    }
    EXPECT_EQ(edit(out, "edDelayMs", 0)->text(), "0.000");
    send(QEvent::MouseMove, {22, 14});
    EXPECT_EQ(edit(out, "edDelayMs", 0)->text(), "12.521");
    send(QEvent::MouseButtonRelease, {22, 14});
    EXPECT_EQ(out.Dragging, 0);
    // Four frames are sent, one for each move: 601, 32640, 0 and 601 again. The release adds none.
    EXPECT_EQ(delayChannels(), (std::vector<int>{2, 2, 2, 2}));
}

// The units as each language names them: a typed 1 in the feet box is 0.3048 m, so the
// Chinese unit is 英尺 (foot), never 英寸 (inch).
TEST_F(DelayWindowsTest, UnitLabelsFollowTheLanguage) {
    TfmOutDelay out{model(), services_};
    const struct {
        const char* language;
        const char *ms, *m, *ft, *title;
    } languages[] = {
        {LanguageName::ChineseGB, "毫秒", "米", "英尺", "输出延迟"},
        {LanguageName::English, "ms", "m", "ft", "Output Delay"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.title);
        // ApplyLanguage reads the language from the services and renames the unit labels of all
        // six rows, as well as the window title.
        services_.language = l.language;
        out.ApplyLanguage();
        for (int r = 0; r < 6; ++r) {
            SCOPED_TRACE(r);
            EXPECT_EQ(label(out, "lbDelayMs", r), QString::fromUtf8(l.ms));
            EXPECT_EQ(label(out, "lbDelayM", r), QString::fromUtf8(l.m));
            EXPECT_EQ(label(out, "lbDelayFt", r), QString::fromUtf8(l.ft));
        }
        EXPECT_EQ(out.windowTitle(), QString::fromUtf8(l.title));
    }
}
