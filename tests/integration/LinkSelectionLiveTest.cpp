// The link selection dialog against the simulated processor: Set asks the processor to
// store the new masks and to copy, and the editor reads everything back.
#include "tests/integration/EditorFixture.h"
#include "tests/integration/TransferSupport.h"

#include "device/ChannelLayout.h"
#include "device/McsCodes.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "platform/BitmapButton.h"
#include "tests/sim/SimImageEdits.h"

#include <QTemporaryDir>

#include <array>
#include <ostream>
#include <tuple>

namespace {

constexpr std::uint16_t Out1Delay = 480; // 10 ms in 1/48 ms steps

std::uint16_t wordAt(const PresetImage& image, int offset) {
    return ReadWord(image.data(), offset);
}

} // namespace

using LinkSelectionLiveTest = EditorFixture;

// Out2 and Out3 follow Out1: they take Out1's settings on the processor, which holds the
// new masks, and the editor's re-read brings both into its model and the dialog's grid.
TEST_F(LinkSelectionLiveTest, LinkingOut1ToOut3ReachesTheProcessorAndIsReadBack) {
    PresetImage image = sim_.currentImage();
    WriteWord(image.data(), Preset::DelayOffset(2), Out1Delay);
    sim_.setCurrentImage(image);
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_EQ(editor().model().GetDelay(2), Out1Delay);
    ASSERT_EQ(editor().model().GetDelay(3), 0);

    QTest::mouseClick(editor().button("rzbLink"), Qt::LeftButton);
    ASSERT_TRUE(fmLinkSel->isVisible());
    QTest::mouseClick(fmLinkSel->linkButton(3, 2), Qt::LeftButton);
    QTest::mouseClick(fmLinkSel->linkButton(4, 2), Qt::LeftButton);
    QSignalSpy reread(&editor().session().exchange(), &DeviceExchange::readFinished);
    QTest::mouseClick(fmLinkSel->bnSet, Qt::LeftButton);
    EXPECT_FALSE(fmLinkSel->isVisible());

    ASSERT_TRUE(
        QTest::qWaitFor([this] { return sim_.requestCount(Mcs::MCS_COPY_CHANNEL) == 2; }, 5000));
    std::vector<std::uint8_t> order;
    for (const SimLogEntry& e : sim_.log())
        if (e.code == Mcs::MCS_LINK_MASK || e.code == Mcs::MCS_COPY_CHANNEL)
            order.push_back(e.code);
    EXPECT_EQ(order,
              (std::vector<std::uint8_t>{Mcs::MCS_LINK_MASK, Mcs::MCS_LINK_MASK, Mcs::MCS_LINK_MASK,
                                         Mcs::MCS_COPY_CHANNEL, Mcs::MCS_COPY_CHANNEL}))
        << "the new masks are in place before the copies";
    const PresetImage now = sim_.currentImage();
    EXPECT_EQ(wordAt(now, Preset::LinkMaskOffset(2)), 7);
    EXPECT_EQ(wordAt(now, Preset::LinkMaskOffset(3)), 0);
    EXPECT_EQ(wordAt(now, Preset::LinkMaskOffset(4)), 0);
    EXPECT_EQ(wordAt(now, Preset::DelayOffset(3)), Out1Delay);
    EXPECT_EQ(wordAt(now, Preset::DelayOffset(4)), Out1Delay);
    EXPECT_EQ(wordAt(now, Preset::DelayOffset(5)), 0) << "Out4 is not in the group";

    // The re-read: the copied settings arrive in the editor's model, the meters run again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return editor().model().GetDelay(3) == Out1Delay &&
                   editor().model().GetDelay(4) == Out1Delay && reread.count() > 0;
        },
        20000));
    EXPECT_TRUE(waitPollRoundTrips(1)) << "the meters run again";
    EXPECT_EQ(editor().model().GetLinkMask(2), 7);
    EXPECT_EQ(editor().model().GetLinkMask(3), 0);
    EXPECT_EQ(editor().model().GetLinkMask(4), 0);
    EXPECT_TRUE(fmLinkSel->linkButton(3, 2)->isDown());
    EXPECT_TRUE(fmLinkSel->linkButton(4, 2)->isDown());
    EXPECT_FALSE(fmLinkSel->linkButton(5, 3)->isEnabled()) << "Out2's column stays taken";
}

// Offline, making Out2 (leader of Out3) follow Out1 once copied Out1 into Out2's whole old
// group and overwrote Out3. The processor copies into Out2 alone; so does the model now.
TEST_F(LinkSelectionLiveTest, OfflineLinkCopyGoesToTheNewMemberOnly) {
    env_->ports.clear();
    startEditor();
    ASSERT_EQ(editor().session().IsOnline(), 0);
    LUnitControl& model = editor().model();
    editor().session().SetBulkUpdate(true); // the state a file open leaves: Out2 leads Out3
    model.SetDelay(2, Out1Delay);
    model.SetDelay(3, 240);
    model.SetDelay(4, 96);
    model.SetLinkMask(3, 0b110);
    model.SetLinkMask(4, 0);
    editor().session().SetBulkUpdate(false);
    editor().RefreshAll(editor().model());
    ASSERT_TRUE(fmLinkSel->linkButton(4, 3)->isDown());

    QTest::mouseClick(editor().button("rzbLink"), Qt::LeftButton);
    ASSERT_TRUE(fmLinkSel->isVisible());
    QTest::mouseClick(fmLinkSel->linkButton(3, 2), Qt::LeftButton); // Out2 follows Out1
    ASSERT_TRUE(fmLinkSel->linkButton(4, 4)->isDown()) << "Out3 leads itself again";
    QTest::mouseClick(fmLinkSel->bnSet, Qt::LeftButton);
    EXPECT_FALSE(fmLinkSel->isVisible());

    EXPECT_EQ(model.GetLinkMask(2), 0b011);
    EXPECT_EQ(model.GetLinkMask(3), 0);
    EXPECT_EQ(model.GetLinkMask(4), 0b100);
    EXPECT_EQ(model.GetDelay(2), Out1Delay);
    EXPECT_EQ(model.GetDelay(3), Out1Delay) << "Out2 took Out1's settings";
    EXPECT_EQ(model.GetDelay(4), 96) << "Out3 keeps its own settings";
}

namespace {

// A grouping as the grid shows it: the channel each channel follows, itself when it leads.
using Leaders = std::array<int, ChannelLayout::Channels>;

struct Regrouping {
    const char* name;
    Leaders before;
    Leaders after;
};

// Indexes: InA, InB, Out1..Out6.
const Regrouping Regroupings[] = {
    {"Join", {0, 1, 2, 2, 4, 5, 6, 7}, {0, 1, 2, 2, 2, 5, 6, 7}},
    {"Leave", {0, 1, 2, 2, 2, 5, 6, 7}, {0, 1, 2, 3, 2, 5, 6, 7}},
    // Out2 follows Out1; Out4 and Out5 follow Out3; Out5 moves into Out1's column.
    {"MoveAFollower", {0, 1, 2, 2, 4, 4, 4, 7}, {0, 1, 2, 2, 4, 4, 2, 7}},
    // Out4 leads Out5 and joins Out1's group: Out5 is left alone.
    {"MoveALeader", {0, 1, 2, 2, 4, 5, 5, 7}, {0, 1, 2, 2, 4, 2, 6, 7}},
    {"SplitAGroup", {0, 1, 2, 2, 2, 2, 6, 7}, {0, 1, 2, 2, 4, 4, 6, 7}},
    {"MergeTwo", {0, 1, 2, 2, 4, 4, 6, 7}, {0, 1, 2, 2, 2, 2, 6, 7}},
    {"InputsJoin", {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 2, 3, 4, 5, 6, 7}},
    // InB leaves InA; Out2, alone, takes Out4 from Out3's group; Out3 and Out5 join Out1.
    {"EverythingAtOnce", {0, 0, 2, 3, 4, 4, 4, 7}, {0, 1, 2, 3, 2, 3, 2, 7}},
};

enum class Where { CopyIntoGroup, CopyIntoDestination, Offline };
constexpr const char* WhereNames[] = {"CopyIntoGroup", "CopyIntoDestination", "Offline"};

std::ostream& operator<<(std::ostream& os, const Regrouping& r) {
    return os << r.name;
}
std::ostream& operator<<(std::ostream& os, Where w) {
    return os << WhereNames[int(w)];
}

std::uint16_t masksOf(const Leaders& leaders, int ch) {
    std::uint16_t mask = 0;
    for (int j = 0; j < ChannelLayout::Channels; ++j)
        if (leaders[std::size_t(j)] == ch) mask |= std::uint16_t(1u << ChannelLayout::sideBit(j));
    return mask;
}

void setBit(PresetImage& img, int offset, int ch, bool on) {
    const std::uint16_t bit = std::uint16_t(1u << ChannelLayout::sideBit(ch));
    const std::uint16_t w = ReadWord(img.data(), offset);
    WriteWord(img.data(), offset, on ? std::uint16_t(w | bit) : std::uint16_t(w & ~bit));
}

// Every channel with settings of its own in every field a copy carries, grouped as leaders
// says: each member holds its leader's settings, as Set leaves a group.
PresetImage groupedImage(const Leaders& leaders) {
    PresetImage img = FactoryPresetBlock();
    std::uint8_t* p = img.data();
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        WriteWord(p, Preset::GainOffset(ch), std::uint16_t(150 + 13 * ch));
        WriteWord(p, Preset::PolarityOffset(ch), std::uint16_t(ch % 2));
        WriteWord(p, Preset::DelayOffset(ch), std::uint16_t(96 * (ch + 1)));
        WriteWord(p, Preset::BandBypassOffset(ch), std::uint16_t(1u << (ch % 5)));
        setBit(img, Preset::MuteMaskOffset(ch), ch, ch % 3 == 0);
        setBit(img, Preset::EqBypassOffset(ch), ch, ch % 2 == 1);
        WriteCrossover(p + Preset::CrossoverOffset(ch),
                       {std::uint16_t(20 + 3 * ch), std::uint16_t(280 - 7 * ch),
                        std::uint8_t(1 + ch % 4), std::uint8_t(2 + ch % 3)});
        WriteBand(p + Preset::BandOffset(ch, 1),
                  {std::uint16_t(100 + 5 * ch), std::uint16_t(60 + 15 * ch), std::uint8_t(20 + ch),
                   std::uint8_t(ch % 3)});
        if (ChannelLayout::isOutput(ch))
            WriteCompressor(p + Preset::CompressorOffset(ch),
                            {std::uint8_t(ch), std::uint8_t(ch), std::uint16_t(10 * ch),
                             std::uint16_t(100 + 20 * ch), std::uint16_t(150 + 5 * ch)});
        else
            WriteGate(p + Preset::GateOffset(ch),
                      {std::uint16_t(5 + ch), std::uint16_t(100 + 10 * ch), std::uint16_t(50 + ch),
                       std::uint16_t(120 + ch)});
    }
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        WriteWord(p, Preset::LinkMaskOffset(ch), masksOf(leaders, ch));
        if (leaders[std::size_t(ch)] != ch)
            SimImageEdits::copyChannel(img, leaders[std::size_t(ch)], ch);
    }
    return img;
}

// What a channel holds: its record (name, settings, matrix, link mask), its mute and whole-EQ
// bypass bits and its band-bypass word.
std::vector<int> settingsOf(const PresetImage& img, int ch) {
    const int size =
        ChannelLayout::isInput(ch) ? Preset::InputRecordSize : Preset::OutputRecordSize;
    std::vector<int> s(img.begin() + Preset::ChannelOffset(ch),
                       img.begin() + Preset::ChannelOffset(ch) + size);
    const unsigned bit = 1u << ChannelLayout::sideBit(ch);
    s.push_back((ReadWord(img.data(), Preset::MuteMaskOffset(ch)) & bit) != 0);
    s.push_back((ReadWord(img.data(), Preset::EqBypassOffset(ch)) & bit) != 0);
    s.push_back(ReadWord(img.data(), Preset::BandBypassOffset(ch)));
    return s;
}

// Only the regrouped channels change: a channel that joins another leader's group takes that
// leader's settings; every other channel (staying, leaving, left alone) keeps its own.
PresetImage regrouped(PresetImage img, const Regrouping& r) {
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        WriteWord(img.data(), Preset::LinkMaskOffset(ch), masksOf(r.after, ch));
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        const int leader = r.after[std::size_t(ch)];
        if (leader != ch && leader != r.before[std::size_t(ch)])
            SimImageEdits::copyChannel(img, leader, ch);
    }
    return img;
}

void expectChannels(const PresetImage& got, const PresetImage& want, const char* where) {
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        EXPECT_EQ(settingsOf(got, ch), settingsOf(want, ch))
            << where << ": " << ChannelLayout::channelName(ch).toStdString();
}

} // namespace

// Link -> Set over a table of regroupings, online against a processor that copies into the
// destination's link group or into the destination alone, and offline: the masks go out before
// the copies, so no copy reaches the joining channel's old group (Out3 and Out4 keep their own
// settings when Out5 moves to Out1).
class LinkSelectionRegroupTest
    : public EditorFixture,
      public ::testing::WithParamInterface<std::tuple<Regrouping, Where>> {
protected:
    // Brings the editor up holding image: read from the processor, or opened from a preset
    // file offline.
    void startHolding(const PresetImage& image, Where where) {
        if (where == Where::Offline) {
            env_->ports.clear();
            startEditor();
            ASSERT_TRUE(waitScanFoundNothing());
            ASSERT_TRUE(dir_.isValid());
            const QString file = dir_.filePath("groups.prs");
            ASSERT_TRUE(transfer::writeFile(file, transfer::presetFileBytes(image)));
            env_->nextOpenFile = file;
            editor().OpenClick();
            return;
        }
        sim_.setCopyRule(where == Where::CopyIntoGroup ? SimImageEdits::CopyRule::IntoGroup
                                                       : SimImageEdits::CopyRule::DestinationOnly);
        sim_.setCurrentImage(image);
        startEditor();
        ASSERT_TRUE(waitConnectedAndRead());
    }

    // Clicks the grid as a user does, row by row from the top, until it shows leaders.
    void choose(const Leaders& leaders) {
        for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
            BitmapButton* b = fmLinkSel->linkButton(ch, leaders[std::size_t(ch)]);
            ASSERT_NE(b, nullptr);
            if (!b->isDown()) QTest::mouseClick(b, Qt::LeftButton);
        }
        for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
            ASSERT_TRUE(fmLinkSel->linkButton(ch, leaders[std::size_t(ch)])->isDown()) << ch;
    }

    QTemporaryDir dir_;
};

TEST_P(LinkSelectionRegroupTest, OnlyTheRegroupedChannelsChange) {
    const auto& [r, where] = GetParam();
    ASSERT_NO_FATAL_FAILURE(startHolding(groupedImage(r.before), where));
    const bool online = where != Where::Offline;
    ASSERT_EQ(editor().session().IsOnline(), online ? 1 : 0);
    const PresetImage held = online ? sim_.currentImage() : editor().model().GetImage();
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        ASSERT_EQ(editor().model().GetLinkMask(ch), masksOf(r.before, ch)) << ch;

    QTest::mouseClick(editor().button("rzbLink"), Qt::LeftButton);
    ASSERT_TRUE(fmLinkSel->isVisible());
    ASSERT_NO_FATAL_FAILURE(choose(r.after));
    QSignalSpy reread(&editor().session().exchange(), &DeviceExchange::readFinished);
    QTest::mouseClick(fmLinkSel->bnSet, Qt::LeftButton);
    EXPECT_FALSE(fmLinkSel->isVisible());

    const PresetImage want = regrouped(held, r);
    if (online) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return reread.count() > 0; }, 20000)) << "re-read";
        expectChannels(sim_.currentImage(), want, "processor");
    } else {
        EXPECT_EQ(sim_.counters().framesReceived, 0);
    }
    const PresetImage shown = editor().model().GetImage();
    expectChannels(shown, want, "editor");
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch) {
        PresetImage led = shown;
        SimImageEdits::copyChannel(led, r.after[std::size_t(ch)], ch);
        EXPECT_EQ(settingsOf(shown, ch), settingsOf(led, ch))
            << ChannelLayout::channelName(ch).toStdString() << " holds its leader's settings";
        EXPECT_TRUE(fmLinkSel->linkButton(ch, r.after[std::size_t(ch)])->isDown()) << ch;
    }
}

std::string
regroupCaseName(const ::testing::TestParamInfo<LinkSelectionRegroupTest::ParamType>& info) {
    return std::string(std::get<0>(info.param).name) + "_" +
           WhereNames[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Regroupings, LinkSelectionRegroupTest,
                         ::testing::Combine(::testing::ValuesIn(Regroupings),
                                            ::testing::Values(Where::CopyIntoGroup,
                                                              Where::CopyIntoDestination,
                                                              Where::Offline)),
                         regroupCaseName);
