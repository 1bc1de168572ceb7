// The matrix window: its toggles follow the model's matrix words, a click stores and sends
// one output's word and asks for the diagram to be redrawn, and its meters follow the level
// reply. Built on the window services fake.
#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "editors/dynamics/TfmMatrix.h"
#include "platform/BitmapButton.h"
#include "platform/LevelBar.h"
#include "tests/FakeWindowServices.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each test gets a fresh fake services object and a matrix window built on that fake's model. The
// window is constructed from services_, so services_ must stay declared above matrix_ for it to
// exist first.
class MatrixWindowTest : public ::testing::Test {
protected:
    LUnitControl& model() { return *services_.model; }
    // Finds a toggle by its object name. For example, source('A', 3) looks up "rzbAMatrixOut3". It
    // gives nullptr when the window has no such child.
    BitmapButton* source(char ab, int n) {
        return matrix_.findChild<BitmapButton*>(QString("rzb%1MatrixOut%2").arg(ab).arg(n));
    }
    // Joins the prefix and the number into an object name. For example, bar("pbLimitOut", 2) finds
    // "pbLimitOut2".
    LevelBar* bar(const char* prefix, int n) {
        return matrix_.findChild<LevelBar*>(QString(prefix) + QString::number(n));
    }
    // Writes words[0..5] into matrix channels 2..7, because output n is channel n + 1. The bulk
    // flag is raised around the writes so they count as stored values, and the first test expects
    // nothing sent after them.
    void storeWords(const std::array<std::uint16_t, 6>& words) {
        services_.sink.bulk = true;
        for (int n = 1; n <= 6; ++n)
            model().SetMatrix(n + 1, words[std::size_t(n - 1)]);
        services_.sink.bulk = false;
    }

    FakeWindowServices services_;
    TfmMatrix matrix_{*services_.model, services_};
};

} // namespace

TEST_F(MatrixWindowTest, ToggleButtonsFollowTheModelsWords) {
    const struct {
        const char* name;
        std::array<std::uint16_t, 6> words;
    } cases[] = {
        {"factory", {1, 2, 1, 2, 1, 2}},
        {"both, none and swapped", {3, 0, 2, 1, 3, 0}},
        {"high bits are not sources", {0xFF01, 0x0100, 3, 3, 0, 2}},
    };
    // All cases run on the same window one after another. Each load must therefore set every
    // toggle, not only the ones the previous case changed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeWords(c.words);
        matrix_.LoadFromModel(&model());
        for (int n = 1; n <= 6; ++n) {
            SCOPED_TRACE(n);
            ASSERT_NE(source('A', n), nullptr);
            ASSERT_NE(source('B', n), nullptr);
            // Bit 0 drives In A and bit 1 drives In B, and higher bits are ignored. So 0xFF01
            // leaves only A down, and 0x0100 leaves both toggles up.
            EXPECT_EQ(source('A', n)->isDown(), bool(c.words[std::size_t(n - 1)] & 1));
            EXPECT_EQ(source('B', n)->isDown(), bool(c.words[std::size_t(n - 1)] & 2));
        }
    }
    EXPECT_TRUE(services_.sink.sent.empty()) << "loading sends nothing";
    EXPECT_TRUE(services_.calls.empty());
}

// With no load at all, the toggles show the "factory" words: odd outputs take In A (word 1) and
// even outputs take In B (word 2). Tag 0 marks an A toggle and tag 1 marks a B toggle.
TEST_F(MatrixWindowTest, TheWindowStartsWithTheFactoryWords) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(source('A', n)->isDown(), n % 2 == 1);
        EXPECT_EQ(source('B', n)->isDown(), n % 2 == 0);
        EXPECT_EQ(source('A', n)->tag(), 0);
        EXPECT_EQ(source('B', n)->tag(), 1);
        EXPECT_EQ(matrix_.findChild<QLabel*>(QString("lbGainOut%1").arg(n))->text(),
                  QString("Out %1").arg(n));
    }
}

// The steps build on each other from the factory words. Out1 goes 1 -> 3 (B added) -> 2 (A
// removed) -> 0 (B removed) -> 1 (A again). Out6 starts at 2 and becomes 3.
TEST_F(MatrixWindowTest, ClicksToggleOneBitAndSendTheOutputsWord) {
    const struct {
        const char* name;
        char button;
        int output;
        std::uint8_t word;
    } steps[] = {
        {"In B of Out1 joins In A", 'B', 1, 3}, {"In A of Out1 up", 'A', 1, 2},
        {"In B of Out1 up", 'B', 1, 0},         {"In A of Out6 joins In B", 'A', 6, 3},
        {"In A of Out1 again", 'A', 1, 1},
    };
    matrix_.LoadFromModel(&model());
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        // Clearing before each click means exactly one frame and one redraw request are counted
        // per step.
        services_.sink.sent.clear();
        services_.calls.clear();
        QTest::mouseClick(source(s.button, s.output), Qt::LeftButton);
        const int channel = s.output + 1;
        EXPECT_EQ(model().GetMatrix(channel), s.word);
        ASSERT_EQ(services_.sink.sent.size(), 1u);
        EXPECT_EQ(services_.sink.sent[0].code, Mcs::MATRIX);
        // The payload carries two bytes: the matrix channel, then the new word.
        EXPECT_EQ(FakeWindowServices::payloadOf(services_.sink.sent[0]),
                  (BSTM{std::uint8_t(channel), s.word}));
        EXPECT_EQ(services_.sink.sent[0].queueFlag, 0) << "a newer word may replace a waiting one";
        EXPECT_EQ(services_.calls, std::vector<std::string>{"RedrawDiagram"});
    }
    // Channels 3..6 (Out2..Out5) are never clicked, so they keep the factory words: an odd channel
    // is an even output, which gets 2.
    for (int channel : {3, 4, 5, 6})
        EXPECT_EQ(model().GetMatrix(channel), channel % 2 == 1 ? 2 : 1) << "others kept";
}

// Level channels 2..7 feed meters pbLevelOut1..6 (channel - 1). The table pins -55 dB to position
// 0 and -1 dB to 100, with points in between. Channel 7 shows that Out6 is reached.
TEST_F(MatrixWindowTest, MetersOfOutputChannelsOnly) {
    const struct {
        int channel;
        float db;
        int position;
    } levels[] = {{2, -55.f, 0}, {2, -1.f, 100}, {7, -28.f, 50}, {4, -53.f, 1}, {5, -20.f, 65}};
    for (const auto& c : levels) {
        SCOPED_TRACE(c.db);
        matrix_.ShowLevel(c.channel, c.db);
        EXPECT_EQ(bar("pbLevelOut", c.channel - 1)->position(), c.position);
    }
    // Limits use the same channel - 1 mapping. A percentage above 100 is clamped to 100.
    matrix_.ShowLimit(3, 100.f);
    EXPECT_EQ(bar("pbLimitOut", 2)->position(), 100);
    matrix_.ShowLimit(4, 250.f);
    EXPECT_EQ(bar("pbLimitOut", 3)->position(), 100) << "clamped";
    matrix_.ShowLimit(3, 0.f);
    EXPECT_EQ(bar("pbLimitOut", 2)->position(), 0);
    // Channels outside 2..7 must be dropped by both methods. Channel 1 would map to a nonexistent
    // Out0 and channel 8 to Out7.
    for (int channel : {-1, 0, 1, 8, 1000}) {
        matrix_.ShowLevel(channel, 0.f); // ignored, never indexes past the outputs
        matrix_.ShowLimit(channel, 100.f);
    }
    // Only pbLimitOut3 should be lit, left at 100 by the clamped call. Out2 was set back to 0, and
    // none of the ignored calls lit anything.
    const int lit[] = {0, 0, 100, 0, 0, 0};
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(bar("pbLimitOut", n)->position(), lit[n - 1]) << n;
}
