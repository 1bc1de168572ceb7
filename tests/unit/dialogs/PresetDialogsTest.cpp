// The preset store and recall lists and the name dialog: row texts, the name field, the
// dialog's modes and what OK and Cancel ask of the services, on the window services fake; and
// on a main window that records its frames, what the main window's store and recall make of
// them.
#include "DialogTestSupport.h"
#include "tests/SessionTestAccess.h"

#include "device/LUnitControl.h"
#include "device/McsCodes.h"
#include "dialogs/PresetLists.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStoreName.h"
#include "dialogs/TfmStorePreset.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "tests/FakeWindowServices.h"
#include "tests/TestFrames.h"
#include "tests/unit/device/RecordingSink.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The three dialogs as globals over the services a host hands them.
template <class Host> class PresetDialogsFixture : protected Host, public ::testing::Test {
protected:
    // Host is the first base, so its services exist before these members are built on them. The
    // name dialog is on the heap because a list may become its parent.
    PresetDialogsFixture()
        : store_{Host::services()}, recall_{Host::services()}, name_{new TfmStoreName(
                                                                   Host::services())} {}
    void SetUp() override {
        // The dialogs reach each other through these globals, so they must point at this fixture's
        // instances before any test code runs.
        fmStorePreset = &store_;
        fmRecallPreset = &recall_;
        fmStoreName = name_;
    }
    void TearDown() override {
        // The globals are cleared before the name dialog is freed, so none of them is left
        // pointing at a deleted object.
        fmStorePreset = nullptr;
        fmRecallPreset = nullptr;
        fmStoreName = nullptr;
        // Deleting it here, before the list members are destroyed, detaches it from whichever list
        // Qt made its parent, so it is freed exactly once.
        delete name_; // it may have been reparented to a list
    }

    // Clicks grid row r (1-based) of a list, as a user picks it.
    static void pick(PresetListDialog& list, int r, int col = 1) {
        QTableWidget* grid = list.vledPresetName;
        // The row is scrolled into view first; otherwise visualRect of a row below the viewport
        // lies outside it and the click would miss.
        grid->scrollToItem(grid->item(r - 1, col));
        const QRect cell = grid->visualRect(grid->model()->index(r - 1, col));
        // r is 1-based, so row 1 is grid row 0. Column 1, the name column, is clicked unless a
        // test asks for the key column.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The result stops at the first NUL, so cases that need embedded NULs build std::string with
    // an explicit length instead.
    static std::string bytes(const char* text) { return std::string(text); }

    TfmStorePreset store_;
    TfmRecallPreset recall_;
    TfmStoreName* name_;
};

// env_ is declared before services_, so the environment is set up before the fake exists and torn
// down after it.
struct FakeHost {
    DialogServices& services() { return services_; }
    EnvironmentGuard env_;
    FakeWindowServices services_;
};

struct MainHost {
    DialogServices& services() { return *guard_.main; }
    std::vector<RecordingMain::Sent> sentWith(std::uint8_t code) const {
        return guard_.main->sentWith(code);
    }
    // The processor's acknowledgement of the oldest frame, as the link hands it over.
    void acknowledge() {
        // Each call feeds one acknowledgement frame into the session's link handler; a store that
        // sends a name and then a store needs two calls.
        SessionTestAccess::linkOwner(guard_.main->session()).OnLinkFrame(ack(), 0);
    }
    EnvironmentGuard env_;
    MainGuard guard_;
};

// The dialogs on the window services fake.
class PresetDialogsTest : public PresetDialogsFixture<FakeHost> {
protected:
    using Calls = std::vector<std::string>;

    // Opens the name dialog for U01 from the store list, with no store asked for yet.
    void openStoreNameForU01() {
        // Cleared so that a looped test sees only the store made by its own case.
        services_.storedPresetNames.clear();
        store_.show();
        pick(store_, 1);
    }
};

// The dialogs on a recording main window, whose store and recall send, mark and show.
class PresetDialogsMainTest : public PresetDialogsFixture<MainHost> {};

} // namespace

TEST_F(PresetDialogsTest, FreshRowsReadAsFixedWidthLines) {
    // The store list has U01 to U30. The recall list has the same rows after the factory preset
    // F00.
    EXPECT_EQ(store_.RowCount(), 30);
    EXPECT_EQ(recall_.RowCount(), 31);
    const struct {
        const char* name;
        const PresetListDialog* list;
        int row;
        const char* text;
    } cases[] = {
        {"store first", &store_, 0, "     U01=  Default Preset"},
        {"store last", &store_, 29, "     U30=  Default Preset"},
        {"recall factory", &recall_, 0, "     F00=  Default Preset"},
        {"recall U01", &recall_, 1, "     U01=  Default Preset"},
        {"recall last", &recall_, 30, "     U30=  Default Preset"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.list->RowText(c.row), c.text);
        EXPECT_EQ(c.list->RowText(c.row).size(), PresetListDialog::RowSize);
    }
    // Each row is RowSize characters: 5 blanks, "U01=" (4), 2 blanks and a 14-character name make
    // 25. Each line in ListText adds "\r\n" for 27, so 30 × 27 = 810 and 31 × 27 = 837.
    EXPECT_EQ(store_.ListText().size(), 810);
    EXPECT_EQ(recall_.ListText().size(), 837);
    EXPECT_TRUE(recall_.ListText().startsWith("     F00=  Default Preset\r\n     U01="));
    // The grid shows the key and the value column of the same line.
    EXPECT_EQ(store_.vledPresetName->item(6, 0)->text(), "     U07");
    EXPECT_EQ(store_.vledPresetName->item(6, 1)->text(), "  Default Preset");
    EXPECT_EQ(store_.vledPresetName->columnWidth(0), 69);
    EXPECT_EQ(store_.vledPresetName->columnWidth(1), 126);
}

// The name field is always 14 bytes: shorter input is padded with blanks, longer input is cut, NUL
// bytes show as blanks, and empty input becomes 14 blanks. The rows on either side stay unchanged.
TEST_F(PresetDialogsTest, SetPresetNameReplacesOnlyTheNameFieldOfItsRow) {
    const struct {
        const char* name;
        std::string input;
        const char* row;
    } cases[] = {
        {"fourteen", bytes("Live Show 2024"), "     U04=  Live Show 2024"},
        {"short is padded", bytes("Rock"), "     U04=  Rock          "},
        {"long is cut", bytes("A very long preset name"), "     U04=  A very long pr"},
        {"NUL shown as blank", std::string("Jazz\0\0\0\0\0\0\0\0\0\0", 14),
         "     U04=  Jazz          "},
        {"empty", std::string(), "     U04=                "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store_.SetPresetName(3, c.input);
        EXPECT_EQ(store_.RowText(3), c.row);
        EXPECT_EQ(store_.NameBytes(3).size(), 14u);
        EXPECT_EQ(store_.RowText(2), "     U03=  Default Preset");
        EXPECT_EQ(store_.RowText(4), "     U05=  Default Preset");
    }
    const QString before = recall_.ListText();
    // Recall rows run 0 to 30, so -1 and 31 are ignored.
    recall_.SetPresetName(-1, "x");
    recall_.SetPresetName(31, "x");
    EXPECT_EQ(recall_.ListText(), before) << "rows out of range change nothing";
}

TEST_F(PresetDialogsTest, ModelFillsBothListsThroughItsView) {
    RecordingSink sink;
    LUnitControl model(sink);
    // Through this view the model writes the same name into both lists, as the expectations below
    // show.
    model.SetPresetListView(&PresetLists::instance());
    store_.SetPresetName(4, "Old");
    // ResetPresetNames puts "Default Preset" back over the "Old" set just above.
    model.ResetPresetNames();
    EXPECT_EQ(store_.RowText(4), "     U05=  Default Preset");
    // Reply 41 for preset U05 (index 4) with a GBK name: "中文" and blanks.
    BSTM payload{4, 0xD6, 0xD0, 0xCE, 0xC4};
    // The index byte plus 14 name bytes: the four GBK bytes are two characters, so the shown name
    // is those two and ten blanks.
    payload.resize(15, ' ');
    model.SetPresetListName(5, payload);
    EXPECT_EQ(store_.RowText(4), QString::fromUtf8("     U05=  中文          "));
    // The same preset sits one row lower in the recall list, because F00 takes row 0.
    EXPECT_EQ(recall_.RowText(5), QString::fromUtf8("     U05=  中文          "));
    EXPECT_EQ(recall_.RowText(0), "     F00=  Default Preset") << "F00 is never renamed";
}

TEST_F(PresetDialogsTest, ListsCaptionThemselvesOnShow) {
    // The captions are checked only after show; the name dialog's captions are checked once a row
    // opens it.
    store_.show();
    recall_.show();
    EXPECT_EQ(store_.windowTitle(), "Store Preset");
    EXPECT_EQ(store_.lPresetSelect->text(), "Store Preset");
    EXPECT_EQ(recall_.lPresetSelect->text(), "Recall Preset");
    EXPECT_EQ(store_.bnCancel->caption(), "Cancel");
    EXPECT_EQ(store_.vledPresetName->horizontalHeaderItem(0)->text(), "Number");
    EXPECT_EQ(store_.vledPresetName->horizontalHeaderItem(1)->text(), "    Name");
    pick(store_, 1);
    EXPECT_EQ(name_->lblPresetName->text(), "Name");
    EXPECT_EQ(name_->btnOK->caption(), "OK");
    EXPECT_EQ(name_->bnCancel->caption(), "Cancel");
}

TEST_F(PresetDialogsTest, StoreRowOpensTheNameDialogAboveTheList) {
    // The trailing blanks set here are not shown in the name box.
    store_.SetPresetName(6, "Club   ");
    store_.show();
    // Clicking the key column (0) opens the dialog just as the name column does.
    pick(store_, 7, 0);
    ASSERT_TRUE(name_->isVisible());
    EXPECT_EQ(name_->lTitle->text(), "U07 : ");
    // Slot is 0-based: list row 7 is U07 and slot 6. StoreMode 1 marks a store.
    EXPECT_EQ(name_->Slot, 6);
    EXPECT_EQ(name_->StoreMode, 1);
    EXPECT_TRUE(name_->edName->isEnabled());
    EXPECT_EQ(name_->edName->text(), "Club") << "trailing blanks are not shown";
    EXPECT_EQ(name_->edName->selectedText(), "Club");
    // The list is its parent, yet it stays a separate window, and the list stays open behind it.
    EXPECT_EQ(name_->parentWidget(), &store_) << "usable above the modal list";
    EXPECT_TRUE(name_->isWindow());
    EXPECT_TRUE(store_.isVisible());

    // Another row while the dialog is open fills it again.
    pick(store_, 12);
    EXPECT_EQ(name_->lTitle->text(), "U12 : ");
    EXPECT_EQ(name_->Slot, 11);
    EXPECT_EQ(name_->edName->text(), "Default Preset");
}

TEST_F(PresetDialogsMainTest, RecallRowOneIsTheFactoryPresetAndOkRecallsIt) {
    // The session must be online for OK to send anything; the offline tests below send nothing.
    SessionTestAccess::GoOnlineWithoutHandshake(guard_.main->session());
    recall_.show();
    // Recall row 1 is F00, slot 0. In recall mode (StoreMode 0) the name box is disabled, since
    // nothing is renamed.
    pick(recall_, 1);
    EXPECT_EQ(name_->lTitle->text(), "F00 : ");
    EXPECT_EQ(name_->Slot, 0);
    EXPECT_EQ(name_->StoreMode, 0);
    EXPECT_FALSE(name_->edName->isEnabled());
    EXPECT_EQ(name_->parentWidget(), &recall_);
    // OK closes both the name dialog and the recall list and sends one recall whose first payload
    // byte is the slot.
    QTest::mouseClick(name_->btnOK, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(name_->isVisible());
    EXPECT_FALSE(recall_.isVisible());
    const auto sent = sentWith(Mcs::MCS_RECALL_PRESET);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload.at(0), 0);
    // Only this acknowledgement makes the main window ask for the parameters, with payload 0.
    acknowledge();
    const auto read = sentWith(Mcs::MCS_READ_PARAMETERS);
    ASSERT_EQ(read.size(), 1u) << "the recall's acknowledgement reads the parameters";
    EXPECT_EQ(read[0].payload, BSTM{0});
    EXPECT_EQ(recall_.RowText(0), "     F00=  Default Preset") << "a recall renames nothing";

    // In the recall list the slot is the U number: row 9 is U08, slot 8, because F00 holds slot 0.
    pick(recall_, 9);
    EXPECT_EQ(name_->lTitle->text(), "U08 : ");
    EXPECT_EQ(name_->Slot, 8);
}

TEST_F(PresetDialogsMainTest, TypedNameAndEnterStoresIntoBothLists) {
    SessionTestAccess::GoOnlineWithoutHandshake(guard_.main->session());
    store_.show();
    pick(store_, 3);
    QTest::keyClicks(name_->edName, "Rock");
    // Return acts as OK.
    QTest::keyClick(name_->edName, Qt::Key_Return);
    EXPECT_FALSE(name_->isVisible());
    EXPECT_FALSE(store_.isVisible());
    const auto sent = sentWith(Mcs::PRESETNAME);
    ASSERT_EQ(sent.size(), 1u);
    // The typed name goes out padded with blanks to 14 bytes.
    EXPECT_EQ(std::string(sent[0].payload.begin(), sent[0].payload.end()), "Rock          ");
    // The current preset changes only once the processor has answered both frames.
    EXPECT_EQ(guard_.main->session().exchange().currentPreset(), 0) << "stored only once answered";
    acknowledge(); // the name
    acknowledge(); // the store
    // currentPreset holds the U number (3), while IsPresetUsed and RowText take the 0-based index
    // 2.
    EXPECT_EQ(guard_.main->session().exchange().currentPreset(), 3);
    EXPECT_TRUE(guard_.main->model().IsPresetUsed(2));
    EXPECT_EQ(store_.RowText(2), "     U03=  Rock          ");
    EXPECT_EQ(recall_.RowText(3), "     U03=  Rock          ");
    EXPECT_EQ(guard_.main->label("lbPstName")->text(), "Rock          ");

    store_.show();
    // Opening the same row again shows the stored name without its padding.
    pick(store_, 3);
    EXPECT_EQ(name_->edName->text(), "Rock") << "re-opened without trailing blanks";
}

TEST_F(PresetDialogsTest, NamesAreCutToFourteenBytes) {
    const struct {
        const char* name;
        QString typed;
        std::string stored;
    } cases[] = {
        {"fourteen characters", "ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},
        {"twenty typed", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMN"},
        // Eight GBK characters are 16 bytes: the cut keeps whole characters.
        {"double-byte", QString::fromUtf8("中文中文中文中文"),
         "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0"},
        {"odd cut", QString::fromUtf8("a中文中文中文中"),
         "a\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4 "},
    };
    // The fake's online flag makes OK hand the name to the store.
    services_.online = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openStoreNameForU01();
        // Selecting all first makes the inserted text replace the name the dialog opened with.
        name_->edName->selectAll();
        name_->edName->insert(c.typed); // typing, as far as the box takes it
        name_->btnOK->click();
        ASSERT_EQ(services_.storedPresetNames.size(), 1u);
        EXPECT_EQ(services_.storedPresetNames[0], c.stored) << "the name handed to the store";
        EXPECT_EQ(store_.NameBytes(0), c.stored);
    }
}

// The name box takes, typed or pasted, only characters GBK holds, the rest of the text and the
// caret kept: a pasted "Live🎵Mix Ä" was shown whole and stored as "Live?Mix ?".
TEST_F(PresetDialogsTest, NameBoxTakesOnlyWhatTheProcessorStores) {
    const struct {
        const char* name;
        NameBoxEntry entry;
        std::string stored;
    } cases[] = {
        {"pasted",
         {"", 0, true, QStringLiteral("Live\U0001F3B5Mix Ä"), "LiveMix ", 8},
         "LiveMix       "},
        {"typed",
         {"", 0, false, QStringLiteral("A\U0001F600\U00020000é中"), QStringLiteral("Aé中"), 3},
         "A\xA8\xA6\xD6\xD0         "},
        {"a pair typed into the middle of a full box",
         {QStringLiteral("中文中文中文中"), 1, false, QStringLiteral("\U0001F600"),
          QStringLiteral("中文中文中文中"), 1},
         "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0"},
        {"a letter typed into the middle of a full box",
         {"ABCDEFGHIJKLMN", 4, false, "X", "ABCDEFGHIJKLMN", 4},
         "ABCDEFGHIJKLMN"},
    };
    services_.online = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openStoreNameForU01();
        // Each case first sets the box's starting text, then enters its text through enterName.
        name_->edName->setText(c.entry.start);
        enterName(name_->edName, c.entry);
        QTest::keyClick(name_->edName, Qt::Key_Return);
        ASSERT_EQ(services_.storedPresetNames.size(), 1u);
        EXPECT_EQ(services_.storedPresetNames[0], c.stored);
    }
}

// Cancel on the store's name dialog keeps the store list open. Escape on the recall's name dialog
// closes the recall list as well. Neither path calls the services or sends a frame.
TEST_F(PresetDialogsTest, CancelKeepsTheStoreListButClosesTheRecallList) {
    store_.show();
    pick(store_, 2);
    QTest::mouseClick(name_->bnCancel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(name_->isVisible());
    EXPECT_TRUE(store_.isVisible()) << "another row can be picked";
    QTest::mouseClick(store_.bnCancel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(store_.isVisible());

    recall_.show();
    pick(recall_, 2);
    QTest::keyClick(name_, Qt::Key_Escape);
    EXPECT_FALSE(name_->isVisible());
    EXPECT_FALSE(recall_.isVisible());
    EXPECT_TRUE(services_.calls.empty()) << "neither stored nor recalled";
    EXPECT_TRUE(services_.sink.sent.empty());
}

TEST_F(PresetDialogsTest, ClosingTheListTakesTheNameDialogAlong) {
    store_.show();
    pick(store_, 5);
    ASSERT_TRUE(name_->isVisible());
    // Closing the list by its cancel handler hides the open name dialog too.
    store_.bnCancelClick();
    EXPECT_FALSE(name_->isVisible());
}

// Offline, OK still renames row U30 in both lists and closes the list. It sends no frame and does
// not mark the preset as used.
TEST_F(PresetDialogsMainTest, OfflineStoreRenamesTheRowsAndSendsNothing) {
    store_.show();
    pick(store_, 30);
    name_->edName->setText("Spare");
    name_->btnOKClick();
    EXPECT_TRUE(guard_.main->sent.empty());
    EXPECT_FALSE(guard_.main->model().IsPresetUsed(29));
    EXPECT_EQ(store_.RowText(29), "     U30=  Spare         ");
    EXPECT_EQ(recall_.RowText(30), "     U30=  Spare         ");
    EXPECT_FALSE(store_.isVisible());
}

TEST_F(PresetDialogsMainTest, OfflineRecallSendsNothing) {
    recall_.show();
    pick(recall_, 4);
    name_->btnOKClick();
    EXPECT_TRUE(guard_.main->sent.empty());
    // With no recall sent, a stray acknowledgement must not trigger a parameter read.
    acknowledge(); // no recall waits for an acknowledgement
    EXPECT_TRUE(guard_.main->sent.empty());
    EXPECT_FALSE(recall_.isVisible());
}
