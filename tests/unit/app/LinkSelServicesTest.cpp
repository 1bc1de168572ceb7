// What the main window makes of the link selection dialog, on a recording main window: Set
// writing masks and then copies (or copying inside the model and reloading), and Exit and the main
// window's refresh showing the model's groups again.
#include "tests/SessionTestAccess.h"
#include "tests/TestFrames.h"
#include "tests/unit/editors/dynamics/LinkSelFixture.h"

#include "device/McsCodes.h"

#include <QTest>
#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr Masks Factory = {1, 2, 1, 2, 4, 8, 16, 32};

struct Frame {
    std::uint8_t command;
    BSTM payload;
    bool operator==(const Frame&) const = default;
};

// A recording main window: its copy, mask writes, re-read and refresh.
struct MainHost {
    EditorServices& services() { return *guard_.main; }
    LUnitControl& model() { return guard_.main->model(); }
    void clearSent() { guard_.main->sent.clear(); }
    RecordingMain& main() { return *guard_.main; }
    MainGuard guard_;
};

// The dialog on a recording main window: what the main window makes of Set (copies, mask
// writes and the re-read, or the copy inside the model and the reload) and its refresh
// showing the model's groups in the dialog.
class LinkSelServicesTest : public LinkSelFixture<MainHost> {
protected:
    void storeMasks(const Masks& masks) {
        main().session().SetBulkUpdate(true);
        for (int ch = 0; ch < 8; ++ch)
            model().SetLinkMask(ch, masks[std::size_t(ch)]);
        main().session().SetBulkUpdate(false);
    }
    std::vector<Frame> frames() {
        std::vector<Frame> f;
        for (const auto& s : main().sent)
            f.push_back({s.command, s.payload});
        return f;
    }
    void showDialog() {
        dialog_.show();
        main().sent.clear();
    }
    // The processor's acknowledgement of the oldest frame, as the link hands it over.
    void acknowledge() { SessionTestAccess::linkOwner(main().session()).OnLinkFrame(ack(), 0); }
};

} // namespace

TEST_F(LinkSelServicesTest, SetOnlineWritesCopiesAndRereadsInOrder) {
    SessionTestAccess::GoOnlineWithoutHandshake(main().session());
    showDialog();
    click(3, 2); // Out2 follows Out1
    click(4, 2); // Out3 follows Out1
    press(dialog_.bnSet);
    const std::vector<Frame> expected = {
        {Mcs::MCS_LINK_MASK, {2, 7}},    {Mcs::MCS_LINK_MASK, {3, 0}},
        {Mcs::MCS_LINK_MASK, {4, 0}},    {Mcs::MCS_COPY_CHANNEL, {2, 3}},
        {Mcs::MCS_COPY_CHANNEL, {2, 4}}, {Mcs::MCS_POLL, {}},
    };
    EXPECT_EQ(frames(), expected);
    for (const auto& s : main().sent)
        EXPECT_EQ(s.queueFlag, 1) << "every frame waits its turn";
    main().sent.clear();
    acknowledge();
    EXPECT_EQ(frames(), (std::vector<Frame>{{Mcs::MCS_GET_PRESET_FLAGS, {}}}))
        << "the acknowledgement starts the full re-read";
    EXPECT_EQ(modelMasks(), (Masks{1, 2, 7, 0, 0, 8, 16, 32}));
    EXPECT_FALSE(dialog_.isVisible());
}

TEST_F(LinkSelServicesTest, SetWithoutChangeDoesNothingButClose) {
    SessionTestAccess::GoOnlineWithoutHandshake(main().session());
    storeMasks({3, 0, 1, 6, 0, 8, 48, 0});
    main().RefreshAll(main().model());
    showDialog();
    click(1, 0); // re-choosing what is shown
    press(dialog_.bnSet);
    EXPECT_TRUE(main().sent.empty());
    acknowledge(); // of an earlier frame: no re-read was asked for
    EXPECT_TRUE(main().sent.empty());
    EXPECT_FALSE(dialog_.isVisible());
}

TEST_F(LinkSelServicesTest, SetOfflineCopiesInsideTheModelAndReloads) {
    main().session().SetBulkUpdate(true);
    model().SetDelay(2, 480); // Out1
    model().SetDelay(3, 0);
    model().SetDelay(0, 96); // InA
    main().session().SetBulkUpdate(false);
    storeMasks({1, 2, 3, 0, 4, 8, 16, 32}); // Out1 leads Out2
    main().RefreshAll(main().model());
    showDialog();
    click(1, 0); // InB follows InA
    click(3, 3); // Out2 leads itself again
    press(dialog_.bnSet);
    EXPECT_EQ(modelMasks(), (Masks{3, 0, 1, 2, 4, 8, 16, 32}));
    EXPECT_EQ(model().GetDelay(1), 96) << "InB took InA's settings";
    EXPECT_EQ(model().GetDelay(3), 0) << "a channel leaving a group is not copied";
    for (const Frame& f : frames()) {
        EXPECT_NE(f.command, Mcs::MCS_COPY_CHANNEL);
        EXPECT_NE(f.command, Mcs::MCS_POLL);
    }
    EXPECT_EQ(rows(), (std::array<int, 8>{0, 0, 2, 3, 4, 5, 6, 7}))
        << "the reload shows the new groups";
    EXPECT_FALSE(dialog_.isVisible());
}

TEST_F(LinkSelServicesTest, ExitAndEveryShowingShowTheModelsGroups) {
    storeMasks({1, 2, 7, 0, 0, 8, 16, 32});
    main().RefreshAll(main().model());
    showDialog();
    click(1, 0);
    click(3, 3);
    press(dialog_.bnExit);
    EXPECT_EQ(rows(), (std::array<int, 8>{0, 1, 2, 2, 2, 5, 6, 7}));
    EXPECT_TRUE(main().sent.empty());
    EXPECT_EQ(modelMasks(), (Masks{1, 2, 7, 0, 0, 8, 16, 32}));
    EXPECT_FALSE(dialog_.isVisible());

    dialog_.ShowLinkMask(5, 8 | 16); // Out4 leads Out5, not in the model
    showDialog();                    // showing shows the model and clears Modified
    EXPECT_EQ(rows(), (std::array<int, 8>{0, 1, 2, 2, 2, 5, 6, 7})) << "the model's groups";
    press(dialog_.bnExit);
    EXPECT_EQ(rows(), (std::array<int, 8>{0, 1, 2, 2, 2, 5, 6, 7}));
}

TEST_F(LinkSelServicesTest, TheMainWindowsRefreshShowsTheModelsGroups) {
    const struct {
        const char* name;
        Masks masks;
        std::array<int, 8> rows;
    } cases[] = {
        {"factory", Factory, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"inputs linked, three outputs", {3, 0, 7, 0, 0, 8, 16, 32}, {0, 0, 2, 2, 2, 5, 6, 7}},
        {"Out1 with Out3, Out2 with Out4 and Out6",
         {1, 2, 5, 2 | 8 | 32, 0, 0, 16, 0},
         {0, 1, 2, 3, 2, 3, 6, 3}},
        {"all outputs one group", {1, 2, 63, 0, 0, 0, 0, 0}, {0, 1, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeMasks(c.masks);
        main().RefreshAll(main().model());
        EXPECT_EQ(rows(), c.rows);
        showDialog();
        press(dialog_.bnSet);
        EXPECT_TRUE(main().sent.empty()) << "the grid is the model's";
    }
}
