#include "dialogs/UnsettledChangesReport.h"

#include "app/LanguageTable.h"
#include "device/ChangeNames.h"
#include "device/McsCodes.h"
#include "dialogs/TfmNetwork.h"
#include "tests/NoServices.h"
#include "tests/TestFrames.h"

#include "device/ChannelLayout.h"
#include "tests/RecordingEnvironment.h"
#include "tests/ShownWhole.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The texts of one built-in language table.
class TableTexts : public Translator {
public:
    explicit TableTexts(const char* language) : table_(LanguageTable::builtIn(language)) {}
    QString Translate(const QString& key) const override { return table_.translate(key); }

private:
    const LanguageTable& table_;
};

// A frame handed over alone, as the session tags it: a change of its own, the setting its code
// and channel name; none for a frame that changes nothing.
FrameChange ownChange(const BSTM& frame) {
    const std::optional<ChangeNames::Name> name = ChangeNames::of(frame);
    if (!name) return {};
    return {FrameChange::newNumber(), *name, Mcs::ChangesProcessor(frame.at(Mcs::CodeOffset))};
}
UnansweredFrame written(BSTM frame) {
    FrameChange change = ownChange(frame);
    return {std::move(frame), true, std::move(change)};
}
UnansweredFrame unsent(BSTM frame) {
    FrameChange change = ownChange(frame);
    return {std::move(frame), false, std::move(change)};
}
// A step of an operation, carrying its change.
UnansweredFrame step(const UnfinishedOperation& op, BSTM frame, bool wasWritten) {
    const bool changesProcessor = Mcs::ChangesProcessor(frame.at(Mcs::CodeOffset));
    return {std::move(frame), wasWritten,
            FrameChange{op.change.number, op.change.name, changesProcessor}};
}
BSTM gain(std::uint8_t ch) {
    return request(1, Mcs::GAIN, {ch, 0x18, 0x01});
}
BSTM mute(std::uint8_t ch) {
    return request(1, Mcs::MUTE, {ch, 1});
}
BSTM peq(std::uint8_t ch, std::uint8_t band) {
    return request(1, Mcs::PEQ, {ch, band, 120, 0, 100, 0, 25, 0, 0});
}
BSTM store(std::uint8_t preset) {
    return request(1, Mcs::MCS_STORE_PRESET, {preset});
}
BSTM copy(std::uint8_t src, std::uint8_t dst) {
    return request(1, Mcs::MCS_COPY_CHANNEL, {src, dst});
}
BSTM presetName() {
    return request(1, Mcs::PRESETNAME, BSTM(14, ' '));
}
BSTM downloadStart() {
    return request(1, Mcs::MCS_DOWNLOAD_START);
}
BSTM poll() {
    return request(1, Mcs::MCS_POLL);
}
BSTM levels() {
    return request(1, Mcs::MCS_GET_LEVELS);
}

// The operations a chain leaves unfinished, named as the exchange names them, each with the
// number its frames carry.
UnfinishedOperation unfinished(const ChangeNames::Name& name, Outcome outcome) {
    return {{FrameChange::newNumber(), name, true}, outcome};
}
UnfinishedOperation notSent(const BSTM& frame) {
    return unfinished(ChangeNames::of(frame).value(), Outcome::NotSent);
}
UnfinishedOperation presetFile(const char* fileName) {
    return unfinished(ChangeNames::presetFile(fileName), Outcome::NotConfirmed);
}
UnfinishedOperation unitDownload(Outcome outcome) {
    return unfinished(ChangeNames::unitFileDownload("show.unt"), outcome);
}
UnfinishedOperation unitUpload() {
    return {{FrameChange::newNumber(), ChangeNames::unitUpload(), false}, Outcome::NoFileWritten};
}
UnfinishedOperation readBack(const ChangeNames::Name& name) {
    return unfinished(name, Outcome::NotReadBack);
}

} // namespace

// The report says "not confirmed" only for what may have been applied and "not sent" only
// for what never left, worded for one change or for several and telling what to do; it names
// every change, each once per line, the operation the user asked for first (a preset file by
// its file's name), and leaves polls and reads out.
TEST(UnsettledChangesReportTest, WrittenAndUnsentChangesAreToldApart) {
    const UnfinishedOperation storeU04 = notSent(store(4));
    const UnfinishedOperation download = unitDownload(Outcome::NotSent);
    const UnfinishedOperation downloadPart = unitDownload(Outcome::PresetsEmptied);
    const UnfinishedOperation recallU03 =
        readBack(ChangeNames::of(request(1, Mcs::MCS_RECALL_PRESET, {3})).value());
    // Out2 follows Out1: its mute goes as its own frame, which changes nothing on the
    // processor, then Out1's, both carrying Out2's mute.
    const FrameChange out2Mute = ownChange(mute(3));
    const auto followerOwn = [&](bool wasWritten) {
        FrameChange own = out2Mute;
        own.changesProcessor = false;
        return UnansweredFrame{mute(3), wasWritten, own};
    };
    const auto followerLeader = [&](bool wasWritten) {
        return UnansweredFrame{mute(2), wasWritten, out2Mute};
    };
    const struct {
        const char* name;
        UnsettledChanges unsettled;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"nothing held", {}, "", ""},
        {"only a poll in flight and a level request waiting",
         {{written(poll()), unsent(levels())}, {}},
         "",
         ""},
        {"a gain written without its acknowledgement",
         {{written(gain(2))}, {}},
         "Not confirmed (it may have been applied): Out1 gain. Check it after reconnecting.",
         "未确认（可能已生效）：Out1 增益。重新连接后请检查此项。"},
        {"one change queued behind a level request",
         {{written(levels()), unsent(peq(0, 2))}, {}},
         "Not sent: InA EQ band 3. Repeat it after reconnecting.",
         "未发送：InA 均衡 第3段。重新连接后请重新操作此项。"},
        {"changes queued behind a level request",
         {{written(levels()), unsent(peq(0, 2)), unsent(store(5))}, {}},
         "Not sent: InA EQ band 3, preset U05 store. Repeat them after reconnecting.",
         "未发送：InA 均衡 第3段、预设 U05 保存。重新连接后请重新操作这些项目。"},
        {"the newer value of a written change waits: named once, as not sent",
         {{written(gain(2)), unsent(mute(3)), unsent(gain(2))}, {}},
         "Not sent: Out2 mute, Out1 gain. Repeat them after reconnecting.",
         "未发送：Out2 静音、Out1 增益。重新连接后请重新操作这些项目。"},
        // EQ resets in several windows and then gains, one band changed both before and after
        // the link stopped answering: it is named once, on the line of its latest change.
        {"each setting on the line of its latest change, in that change's place",
         {{written(peq(4, 3)), written(gain(2)), written(peq(5, 0)), written(gain(2)),
           unsent(peq(4, 3)), unsent(gain(3))},
          {}},
         "Not confirmed (they may have been applied): Out4 EQ band 1, Out1 gain. Check them after "
         "reconnecting.\nNot sent: Out3 EQ band 4, Out2 gain. Repeat them after reconnecting.",
         "未确认（可能已生效）：Out4 均衡 第1段、Out1 增益。重新连接后请检查这些项目。\n"
         "未发送：Out3 均衡 第4段、Out2 增益。重新连接后请重新操作这些项目。"},
        {"a change written twice is named once",
         {{written(peq(4, 3)), written(peq(4, 3))}, {}},
         "Not confirmed (it may have been applied): Out3 EQ band 4. Check it after reconnecting.",
         "未确认（可能已生效）：Out3 均衡 第4段。重新连接后请检查此项。"},
        {"a change waiting twice is named once, and is one change",
         {{written(poll()), unsent(gain(3)), unsent(gain(3))}, {}},
         "Not sent: Out2 gain. Repeat it after reconnecting.",
         "未发送：Out2 增益。重新连接后请重新操作此项。"},
        {"several written, as the link reports them when replies stopped matching",
         {{written(gain(2)), written(mute(0))}, {}},
         "Not confirmed (they may have been applied): Out1 gain, InA mute. Check them after "
         "reconnecting.",
         "未确认（可能已生效）：Out1 增益、InA 静音。重新连接后请检查这些项目。"},
        {"every name, however many",
         {{written(gain(2)), unsent(gain(0)), unsent(gain(1)), unsent(mute(0)), unsent(mute(1)),
           unsent(peq(7, 6))},
          {}},
         "Not confirmed (it may have been applied): Out1 gain. Check it after reconnecting.\n"
         "Not sent: InA gain, InB gain, InA mute, InB mute, Out6 EQ band 7. Repeat them after "
         "reconnecting.",
         "未确认（可能已生效）：Out1 增益。重新连接后请检查此项。\n"
         "未发送：InA 增益、InB 增益、InA 静音、InB 静音、Out6 均衡 第7段。"
         "重新连接后请重新操作这些项目。"},
        // The name step is part of the store: never named on its own, as "preset name".
        {"a store whose store frame waits behind its written name: the store, once",
         {{step(storeU04, presetName(), true)}, {storeU04}},
         "Not confirmed (it may have been applied): preset U04 store. Check it after "
         "reconnecting.",
         "未确认（可能已生效）：预设 U04 保存。重新连接后请检查此项。"},
        {"a store whose name never left",
         {{written(levels()), step(storeU04, presetName(), false)}, {storeU04}},
         "Not sent: preset U04 store. Repeat it after reconnecting.",
         "未发送：预设 U04 保存。重新连接后请重新操作此项。"},
        {"an operation whose written frame tells",
         {{step(download, downloadStart(), true)}, {download}},
         "Not confirmed (it may have been applied): unit download of show.unt. Check it after "
         "reconnecting.",
         "未确认（可能已生效）：整机文件 show.unt 下传。重新连接后请检查此项。"},
        {"a download past its acknowledged start, a part written: the download, once",
         {{step(downloadPart, request(1, Mcs::DOWNLOAD, {3, 6}), true)}, {downloadPart}},
         "Not finished: unit download of show.unt. The processor's stored presets were emptied, "
         "and one of them may be half written. Repeat it after reconnecting.",
         "未完成：整机文件 show.unt 下传。处理器中保存的预设已被清空，其中一个可能只写入了一半。"
         "重新连接后请重新操作此项。"},
        {"a follower's edit: its own frame written, its leader's waiting",
         {{followerOwn(true), followerLeader(false)}, {}},
         "Not sent: Out2 mute. Repeat it after reconnecting.",
         "未发送：Out2 静音。重新连接后请重新操作此项。"},
        {"a follower's edit whose leader's frame was written",
         {{followerLeader(true)}, {}},
         "Not confirmed (it may have been applied): Out2 mute. Check it after reconnecting.",
         "未确认（可能已生效）：Out2 静音。重新连接后请检查此项。"},
        {"a preset file, by its name, leads the other changes",
         {{written(gain(2)), unsent(gain(0)), unsent(gain(1)), unsent(mute(0)), unsent(mute(1))},
          {presetFile("p1.prs")}},
         "Not confirmed (they may have been applied): preset file p1.prs, Out1 gain. Check them "
         "after reconnecting.\nNot sent: InA gain, InB gain, InA mute, InB mute. Repeat them "
         "after reconnecting.",
         "未确认（可能已生效）：预设文件 p1.prs、Out1 增益。重新连接后请检查这些项目。\n"
         "未发送：InA 增益、InB 增益、InA 静音、InB 静音。重新连接后请重新操作这些项目。"},
        {"two preset files are two operations",
         {{}, {presetFile("p1.prs"), presetFile("p2.prs")}},
         "Not confirmed (they may have been applied): preset file p1.prs, preset file p2.prs. "
         "Check them after reconnecting.",
         "未确认（可能已生效）：预设文件 p1.prs、预设文件 p2.prs。重新连接后请检查这些项目。"},
        {"an upload that stopped",
         {{written(poll())}, {unitUpload()}},
         "Not finished: unit upload. No file was written.",
         "未完成：整机数据上传。未写入任何文件。"},
        {"a recall whose read was cut",
         {{written(levels())},
          {readBack(ChangeNames::of(request(1, Mcs::MCS_RECALL_PRESET, {3})).value())}},
         "The processor has it: preset U03 recall. The screen may still show the settings from "
         "before it until the next connect reads them.",
         "处理器已执行：预设 U03 调用。下次连接读取之前，画面可能仍显示此前的设置。"},
        {"Link -> Set's read cut, a gain behind it never sent",
         {{written(levels()), unsent(gain(2))}, {readBack(ChangeNames::linkSelection())}},
         "Not sent: Out1 gain. Repeat it after reconnecting.\nThe processor has it: link "
         "selection. The screen may still show the settings from before it until the next "
         "connect reads them.",
         "未发送：Out1 增益。重新连接后请重新操作此项。\n处理器已执行：链结选择。"
         "下次连接读取之前，画面可能仍显示此前的设置。"},
        // The exchange took an acknowledgement as the recall's that the link cannot vouch for.
        {"a recall whose acknowledgement is in doubt: what its frame tells",
         {{step(recallU03, request(1, Mcs::MCS_RECALL_PRESET, {3}), true)}, {recallU03}},
         "Not confirmed (it may have been applied): preset U03 recall. Check it after "
         "reconnecting.",
         "未确认（可能已生效）：预设 U03 调用。重新连接后请检查此项。"},
        {"two read backs",
         {{},
          {readBack(ChangeNames::of(copy(2, 4)).value()), readBack(ChangeNames::linkSelection())}},
         "The processor has them: Out3 copied from Out1, link selection. The screen may still "
         "show the settings from before them until the next connect reads them.",
         "处理器已执行：Out3 复制自 "
         "Out1、链结选择。下次连接读取之前，画面可能仍显示这些操作之前的设置。"},
    };
    const TableTexts english(LanguageName::English);
    const TableTexts chinese(LanguageName::ChineseGB);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnsettledChangesReport::text(c.unsettled, english), QString::fromUtf8(c.english));
        EXPECT_EQ(UnsettledChangesReport::text(c.unsettled, chinese), QString::fromUtf8(c.chinese));
    }
}

// A long report (a processor that stopped while a preset file or many edits went out) names
// every change; the scan dialog wraps it and scrolls, and its buttons stay on the screen.
// Likewise the message at Offline and Exit. Both languages, each shot into the build's screens
// folder.
class LongReportTest : public ::testing::TestWithParam<const char*> {
protected:
    // Sixty changes: EQ bands 1..7 of every channel, then four channel copies; the written ones
    // first.
    static UnsettledChanges sixtyChanges() {
        UnsettledChanges unsettled;
        for (std::uint8_t ch = 0; ch < 8; ++ch)
            for (std::uint8_t band = 0; band < 7; ++band)
                unsettled.frames.push_back(ch < 2 ? written(peq(ch, band)) : unsent(peq(ch, band)));
        for (std::uint8_t ch = 0; ch < 4; ++ch)
            unsettled.frames.push_back(unsent(copy(ch, std::uint8_t(ch + 1))));
        return unsettled;
    }
    // The names of sixtyChanges as the language names them.
    static QStringList sixtyNames(const char* language) {
        const bool english = QString(language) == LanguageName::English;
        QStringList names;
        for (int ch = 0; ch < 8; ++ch)
            for (int band = 1; band <= 7; ++band)
                names.append(QString(english ? "%1 EQ band %2" : "%1 均衡 第%2段")
                                 .arg(ChannelLayout::channelName(ch))
                                 .arg(band));
        for (int ch = 0; ch < 4; ++ch)
            names.append(
                QString(english ? "%1 copied from %2" : "%1 复制自 %2")
                    .arg(ChannelLayout::channelName(ch + 1), ChannelLayout::channelName(ch)));
        return names;
    }
    static void shoot(QWidget& window, const QString& name) {
        const QString screens = QCoreApplication::applicationDirPath() + "/screens";
        QDir().mkpath(screens);
        window.grab().save(screens + "/" + name + ".png");
    }
};

INSTANTIATE_TEST_SUITE_P(Languages, LongReportTest,
                         ::testing::Values(LanguageName::English, LanguageName::ChineseGB));

TEST_P(LongReportTest, ScanDialogShowsEveryNameAndScrolls) {
    const TableTexts texts(GetParam());
    TfmNetwork dialog(NoServices::scanOwner(), texts);
    dialog.show();
    dialog.LinkBroken(sixtyChanges());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.tmLinkBroken->isActive(); }, 5000));
    QCoreApplication::processEvents();
    const QString shown = dialog.lblScan->text();
    EXPECT_TRUE(shown.startsWith(texts.Translate("SID_LINK_BROKEN") + "\n"));
    for (const QString& name : sixtyNames(GetParam()))
        EXPECT_TRUE(shown.contains(name)) << name.toStdString();
    EXPECT_EQ(notShownWhole(*dialog.lblScan), "");
    EXPECT_GT(dialog.lblScan->verticalScrollBar()->maximum(), 0) << "a long report scrolls";
    EXPECT_LE(dialog.height(), dialog.screen()->availableGeometry().height());
    EXPECT_TRUE(dialog.rect().contains(dialog.btnOK->geometry())) << "the buttons stay reachable";
    EXPECT_TRUE(dialog.btnOK->isEnabled());
    shoot(dialog, QString("link-broken-sixty-%1").arg(GetParam()));
    dialog.lblScan->verticalScrollBar()->setValue(dialog.lblScan->verticalScrollBar()->maximum());
    shoot(dialog, QString("link-broken-sixty-%1-end").arg(GetParam()));
}

TEST_P(LongReportTest, CloseMessageShowsEveryNameAndScrolls) {
    auto env = std::make_unique<RecordingEnvironment>();
    env->realMessageBoxes = true;
    RecordingEnvironment& recorded = *env;
    Environment::set(std::move(env));
    const TableTexts texts(GetParam());
    QString shown;
    std::string cut = "no box";
    bool scrolls = false, fits = false, okReachable = false;
    QTimer watcher; // the box is modal: looked at and closed from its own loop
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        watcher.stop();
        auto* message = box->findChild<MessageText*>("lbLongMessage");
        auto* ok = box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        if (message && ok) {
            shown = message->text();
            cut = notShownWhole(*message);
            scrolls = message->verticalScrollBar()->maximum() > 0;
            fits = box->frameGeometry().height() <= box->screen()->availableGeometry().height();
            okReachable = box->rect().contains(ok->mapTo(box, ok->rect().bottomRight()));
        }
        shoot(*box, QString("close-message-sixty-%1").arg(GetParam()));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    watcher.start();
    // As the editor tells it at Offline and Exit.
    const QString text = texts.Translate("SID_CHANGES_AT_CLOSE") + '\n' +
                         UnsettledChangesReport::text(sixtyChanges(), texts);
    Environment::get().showMessage(nullptr, texts.Translate("SID_INFO_TITLE"), text);
    EXPECT_EQ(recorded.messages, std::vector<QString>{text});
    EXPECT_EQ(shown, text) << "the box shows the whole text";
    for (const QString& name : sixtyNames(GetParam()))
        EXPECT_TRUE(shown.contains(name)) << name.toStdString();
    EXPECT_EQ(cut, "");
    EXPECT_TRUE(scrolls) << "a long text scrolls";
    EXPECT_TRUE(fits) << "the box fits the screen";
    EXPECT_TRUE(okReachable) << "OK is inside the box";
    Environment::set(nullptr);
}

// A preset file named with 255 bytes, in Chinese or without a space, is named whole in the
// report of the 360 px scan dialog: a label's word wrap broke no word, so the name ran past the
// dialog's right edge and the rest of it could not be seen. The report copies as it was given.
TEST_P(LongReportTest, ScanDialogShowsALongFileNameWhole) {
    const TableTexts texts(GetParam());
    for (const LongFileName& file : LongFileNames) {
        SCOPED_TRACE(file.name);
        TfmNetwork dialog(NoServices::scanOwner(), texts);
        dialog.show();
        dialog.LinkBroken(
            {{}, {unfinished(ChangeNames::presetFile(file.fileName), Outcome::NotSent)}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.tmLinkBroken->isActive(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog.lblScan->text().contains(file.fileName));
        EXPECT_EQ(notShownWhole(*dialog.lblScan), "");
        EXPECT_EQ(dialog.lblScan->verticalScrollBar()->maximum(), 0)
            << "a report of a few lines is shown whole, without scrolling";
        EXPECT_LE(dialog.frameGeometry().width(), dialog.screen()->availableGeometry().width());
        EXPECT_TRUE(dialog.rect().contains(dialog.btnOK->geometry())) << "the buttons stay inside";
        shoot(dialog, QString("link-broken-long-name-%1-%2").arg(GetParam()).arg(file.name));
        // Selected and copied as the user does it: the text as the report gave it.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(dialog.lblScan->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), dialog.lblScan->text());
        EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
    }
}
