// Preset files against the simulator: saved and opened again, opened offline, and opened
// online over link groups other than the processor's.
#include "tests/integration/FileTransferFixture.h"

#include "device/LinkGroups.h"
#include "platform/LevelProgressBar.h"
#include "tests/sim/SimImageEdits.h"

#include <utility>

using namespace transfer;

TEST_F(FileTransferTest, SavedPresetFileOpensAgainAndStreamsIn132Frames) {
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    LUnitControl& m = editor().model();
    m.SetGain(3, 150);
    m.SetPeqBand(5, 4, PeqBandRecord{200, 250, 60, 2}, 1);
    const std::uint8_t vox[] = {'V', 'o', 'x'};
    m.SetChannelName(0, vox);
    m.SetMute(6, 1);
    m.SetCompressor(7, CompressorRecord{4, 6, 10, 300, 150});
    const std::string name = nameBytes("Festival");
    m.SetPresetName(std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    quiet();
    const PresetImage saved = m.GetImage();

    env_->nextSaveFile = dir_.filePath("live.PRS");
    editor().SaveClick();
    const BSTM file = readFile(dir_.filePath("live.prs"));
    ASSERT_EQ(file, presetFileBytes(saved)) << "616 bytes: tag, image bytes 2..599, CR LF";

    // Other settings, then open the file again.
    m.SetGain(3, 10);
    m.SetPeqBand(5, 4, PeqBandRecord{}, 0);
    m.SetMute(6, 0);
    const std::uint8_t other[] = {'O', 't', 'h', 'e', 'r'};
    m.SetChannelName(0, other);
    quiet();
    env_->nextOpenFile = dir_.filePath("live.prs");
    QSignalSpy progressClosed(&editor().session().exchange(), &DeviceExchange::progressClosed);
    editor().OpenClick();
    EXPECT_FALSE(editor().session().commands().IsBulkUpdate());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pendingOperations().empty() && sim_.requestCount(Mcs::MCS_SYNC) == 2; },
        15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_.requestCount(Mcs::MUTE) == 9; }, 5000))
        << "InA's mute is sent once more after the stream";

    EXPECT_TRUE(sameBytes(m.GetImage(), saved, 2, 600)) << "the model holds the file again";
    EXPECT_TRUE(sameBytes(sim_.currentImage(), saved, 2, 600)) << "and so does the processor";
    std::vector<Request> sent;
    for (const Request& r : requests(sim_))
        if (r.code != Mcs::MCS_SYNC) sent.push_back(target(r));
    ASSERT_GE(sent.size(), 132u);
    sent.resize(132);
    EXPECT_EQ(sent, presetStreamOrder());
    EXPECT_FALSE(fmProcess->isVisible());
    EXPECT_EQ(fmProcess->ProgressBar->maximum(), 190);
    EXPECT_EQ(progressClosed.count(), 1) << "the stream ended once";
}

TEST_F(FileTransferTest, PresetFileOpenedOfflineChangesOnlyTheModel) {
    env_->ports.clear(); // no processor to find
    startEditor();
    ASSERT_TRUE(waitScanFoundNothing());
    ASSERT_EQ(editor().session().IsOnline(), 0);
    const PresetImage img = editedImage(5, "Offline");
    ASSERT_TRUE(writeFile(dir_.filePath("a.prs"), presetFileBytes(img)));
    env_->nextOpenFile = dir_.filePath("a.prs");
    editor().OpenClick();
    EXPECT_TRUE(sameBytes(editor().model().GetImage(), img, 2, 600));
    EXPECT_EQ(editor().label("lbPstName")->text(), "Offline       ");
    EXPECT_FALSE(fmProcess->isVisible());
    EXPECT_EQ(sim_.counters().framesReceived, 0);

    // A preset file that cannot be written is reported, not silently lost.
    env_->messages.clear();
    env_->nextSaveFile = dir_.filePath("no such folder/b.prs");
    editor().SaveClick();
    ASSERT_EQ(env_->messages.size(), 1u);
    EXPECT_EQ(env_->messages.front(), "b.prs was not saved: the folder does not exist.");
}

namespace {

using Masks = std::vector<std::pair<int, int>>; // channel, link mask

const GateRecord GateA{10, 20, 30, 180}, GateB{40, 50, 60, 90};
const CrossoverRecord XoverA{40, 250, 3, 7}, XoverB{80, 200, 5, 2};
const CompressorRecord CompA{15, 12, 998, 2999, 0}, CompB{3, 6, 10, 200, 180};

PresetImage withMasks(PresetImage img, const Masks& masks) {
    for (auto [ch, mask] : masks)
        WriteWord(img.data(), Preset::LinkMaskOffset(ch), std::uint16_t(mask));
    return img;
}

// Settings that tell the channels apart: InA and InB, Out1, Out2 and Out3 each differ from
// the factory and from each other, and a linked group holds its leader's settings, as the
// link selection leaves it (copyChannel).
PresetImage distinctImage(const Masks& masks, const char* name, int seed) {
    PresetImage img = FactoryPresetBlock();
    const std::string n = nameBytes(name);
    std::copy(n.begin(), n.end(), img.begin() + Preset::NameOffset);
    std::uint8_t* p = img.data();
    WriteGate(p + Preset::GateOffset(0), seed ? GateA : GateB);
    WriteGate(p + Preset::GateOffset(1), seed ? GateB : GateA);
    WriteWord(p, Preset::GainOffset(0), std::uint16_t(220 + seed)); // -6 dB
    WriteWord(p, Preset::GainOffset(1), std::uint16_t(250 + seed)); // -3 dB
    for (int ch : {2, 3, 4}) {
        const bool a = (ch + seed) % 2 == 0;
        WriteCrossover(p + Preset::CrossoverOffset(ch), a ? XoverA : XoverB);
        WriteCompressor(p + Preset::CompressorOffset(ch), a ? CompA : CompB);
        WriteWord(p, Preset::GainOffset(ch), std::uint16_t(200 + 10 * ch + seed));
        WriteWord(p, Preset::DelayOffset(ch), std::uint16_t(96 * ch + seed));
    }
    img = withMasks(img, masks);
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        for (int member : LinkGroups::linkedChannels(
                 [&img](int c) { return int(ReadWord(img.data(), Preset::LinkMaskOffset(c))); },
                 ch))
            if (member != ch &&
                ReadWord(p, Preset::LinkMaskOffset(ch)) & (1u << ChannelLayout::sideBit(ch)))
                SimImageEdits::copyChannel(img, ch, member);
    return img;
}

} // namespace

// A preset file opened online over link groups other than the processor's: the processor
// spreads each value over the masks it holds, so the file's masks go first, and every value
// lands where the file puts it: a file with InA and InB apart (-6 dB and -3 dB), opened while
// InB follows InA, leaves InB at -3 dB and InA with the file's gate for InA, not InB's.
TEST_F(FileTransferTest, PresetFileOverOtherLinkGroupsLeavesTheProcessorAsTheFileSays) {
    const Masks inputsLinked = {{0, 0x03}, {1, 0}};
    const Masks inputsApart = {{0, 0x01}, {1, 0x02}};
    const Masks out1LeadsThree = {{2, 0x07}, {3, 0}, {4, 0}};
    const Masks outputsApart = {{2, 0x01}, {3, 0x02}, {4, 0x04}};
    const Masks out2LeadsOut3 = {{2, 0x01}, {3, 0x06}, {4, 0}};
    const struct Case {
        const char* name;
        Masks held; // on the processor
        Masks file;
        std::vector<Request> first; // the mask frames before the stream
    } cases[] = {
        {"inputs linked, file apart",
         inputsLinked,
         inputsApart,
         {{Mcs::MCS_LINK_MASK, 0, 0x01}, {Mcs::MCS_LINK_MASK, 1, 0x02}}},
        {"inputs apart, file linked",
         inputsApart,
         inputsLinked,
         {{Mcs::MCS_LINK_MASK, 0, 0x03}, {Mcs::MCS_LINK_MASK, 1, 0x00}}},
        {"outputs linked, file apart",
         out1LeadsThree,
         outputsApart,
         {{Mcs::MCS_LINK_MASK, 2, 0x01},
          {Mcs::MCS_LINK_MASK, 3, 0x02},
          {Mcs::MCS_LINK_MASK, 4, 0x04}}},
        {"outputs apart, file linked",
         outputsApart,
         out1LeadsThree,
         {{Mcs::MCS_LINK_MASK, 2, 0x07},
          {Mcs::MCS_LINK_MASK, 3, 0x00},
          {Mcs::MCS_LINK_MASK, 4, 0x00}}},
        {"outputs regrouped",
         out1LeadsThree,
         out2LeadsOut3,
         {{Mcs::MCS_LINK_MASK, 2, 0x01}, {Mcs::MCS_LINK_MASK, 3, 0x06}}},
        {"the same groups: the stream as ever", out2LeadsOut3, out2LeadsOut3, {}},
    };
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The processor's state, read into the editor as a re-read does.
        sim_.setCurrentImage(distinctImage(c.held, "Held", 0));
        QSignalSpy reread(&editor().session().exchange(), &DeviceExchange::readFinished);
        editor().ReloadParameters();
        ASSERT_TRUE(QTest::qWaitFor([&] { return reread.count() > 0; }, 20000));
        quiet();

        const PresetImage file = distinctImage(c.file, "File", 1);
        const QString path = dir_.filePath(QString("groups%1.prs").arg(++n));
        ASSERT_TRUE(writeFile(path, presetFileBytes(file)));
        env_->nextOpenFile = path;
        editor().OpenClick();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return pendingOperations().empty() && sim_.requestCount(Mcs::MCS_SYNC) == 2; },
            15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return sim_.requestCount(Mcs::MUTE) == 9; }, 5000));
        ASSERT_TRUE(waitLinkIdle());

        const PresetImage now = sim_.currentImage();
        EXPECT_TRUE(sameBytes(now, file, 2, 600)) << "the processor holds the file";
        EXPECT_EQ(ReadWord(now.data(), Preset::GainOffset(1)),
                  ReadWord(file.data(), Preset::GainOffset(1)))
            << "InB's gain";
        EXPECT_EQ(ReadGate(now.data() + Preset::GateOffset(0)),
                  ReadGate(file.data() + Preset::GateOffset(0)))
            << "InA's gate";
        EXPECT_EQ(ReadCompressor(now.data() + Preset::CompressorOffset(2)),
                  ReadCompressor(file.data() + Preset::CompressorOffset(2)))
            << "Out1's compressor";
        EXPECT_TRUE(sameBytes(editor().model().GetImage(), file, 2, 600)) << "and the model";

        std::vector<Request> sent;
        for (const Request& r : requests(sim_))
            if (r.code != Mcs::MCS_SYNC) sent.push_back(r);
        ASSERT_GE(sent.size(), c.first.size() + 132);
        EXPECT_EQ(std::vector<Request>(sent.begin(), sent.begin() + c.first.size()), c.first);
        std::vector<Request> stream;
        for (auto r = sent.begin() + c.first.size(); r != sent.begin() + c.first.size() + 132; ++r)
            stream.push_back(target(*r));
        EXPECT_EQ(stream, presetStreamOrder()) << "then the stream in its usual order";
    }
}

// The masks sent ahead of a preset file belong to its stream: when the link gives up on the
// first of them, the report names the file once, not the masks.
TEST_F(FileTransferTest, MasksSentAheadOfAPresetFileAreReportedAsTheFile) {
    sim_.setCurrentImage(distinctImage({{0, 0x03}, {1, 0}}, "Held", 0));
    startEditor();
    ASSERT_TRUE(waitConnectedAndRead());
    ASSERT_TRUE(waitScanWatchdogDone());
    ASSERT_TRUE(writeFile(dir_.filePath("apart.prs"),
                          presetFileBytes(distinctImage({{0, 0x01}, {1, 0x02}}, "File", 1))));
    SimFaults masksUnanswered;
    masksUnanswered.dropRequestCodes = {Mcs::MCS_LINK_MASK};
    sim_.setFaults(masksUnanswered);
    sim_.clearLog();

    progressRunsModally(*env_);
    env_->nextOpenFile = dir_.filePath("apart.prs");
    editor().OpenClick();
    ASSERT_TRUE(
        QTest::qWaitFor([] { return fmNetwork->lblScan->text().startsWith("Link Broken"); }, 5000));
    // The file alone: no mask, no frame of the stream named on its own.
    EXPECT_EQ(linkBrokenReport().toStdString(),
              "Not confirmed (it may have been applied): preset file apart.prs. Check it after "
              "reconnecting.");
    const std::vector<Request> sent = requests(sim_);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (Request{Mcs::MCS_LINK_MASK, 0, 0x01})) << "the first mask went out";
}
