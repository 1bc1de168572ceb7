/*
 * Checks the text LostChangesReport builds from what a broken link leaves behind: frames written
 * without a reply, frames still queued, and operations left unfinished. Small helpers build
 * request frames for each kind of change and mark them written or unsent, or name an unfinished
 * operation through ChangeNames. The first test compares the English and Chinese texts from the
 * built-in tables. The second shows the longest possible report in the scan dialog and checks that
 * it fits there.
 */
#include "dialogs/LostChangesReport.h"

#include "app/LanguageTable.h"
#include "device/ChangeNames.h"
#include "device/McsCodes.h"
#include "dialogs/TfmNetwork.h"
#include "tests/NoServices.h"
#include "tests/TestFrames.h"

#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The texts of one built-in language table.
class TableTexts : public Translator {
public:
    // Keeps a reference to the table that builtIn returns, so that table must outlive this
    // translator.
    explicit TableTexts(const char* language) : table_(LanguageTable::builtIn(language)) {}
    QString Translate(const QString& key) const override { return table_.translate(key); }

private:
    const LanguageTable& table_;
};

// A frame that went out on the link but got no reply; unsent marks one still waiting in the queue.
UnansweredFrame written(BSTM frame) {
    return {std::move(frame), true};
}
UnansweredFrame unsent(BSTM frame) {
    return {std::move(frame), false};
}
// The channel helpers take an index, and the expected texts name index 0 as InA and index 2 as
// Out1.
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

// The operations a chain leaves unfinished, named as the exchange names them.
UnfinishedOperation notSent(const BSTM& frame) {
    // value() is taken from the lookup, so the frame passed must be one that ChangeNames can name.
    return {ChangeNames::of(frame).value(), false};
}
UnfinishedOperation mayHaveApplied(const BSTM& frame) {
    return {ChangeNames::of(frame).value(), true};
}
// The preset file and the unit upload have no frame of their own and are named directly; the flag
// tells whether they may have been applied.
UnfinishedOperation presetFile() {
    return {ChangeNames::presetFile(), true};
}
UnfinishedOperation unitUpload() {
    return {ChangeNames::unitUpload(), false};
}

} // namespace

// The report says "not confirmed" only for what may have been applied and "not sent" only
// for what never left, worded for one change or for several and telling what to do; it names
// each change once per line, the operation the user asked for first, and leaves polls and
// reads out.
TEST(LostChangesReportTest, WrittenAndUnsentChangesAreToldApart) {
    // Each case gives the held frames and unfinished operations, with the expected report in each
    // language; an empty text means there is nothing to report. Band index 2 is told as band 3, so
    // peq(0, 2) reads "InA EQ band 3". A line names at most three changes: five unsent give three
    // names and "and 2 more", and four give "and 1 more".
    const struct {
        const char* name;
        LostChanges lost;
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
         "Not confirmed, it may have been applied: Out1 gain. Check this setting after "
         "reconnecting.",
         "未确认，可能已生效：Out1 增益。重新连接后请检查此项设置。"},
        {"one change queued behind a level request",
         {{written(levels()), unsent(peq(0, 2))}, {}},
         "Not sent: InA EQ band 3. Repeat it after reconnecting.",
         "未发送：InA 均衡 第3段。重新连接后请重新操作此项。"},
        {"changes queued behind a level request",
         {{written(levels()), unsent(peq(0, 2)), unsent(store(5))}, {}},
         "Not sent: InA EQ band 3, preset U05 store. Repeat them after reconnecting.",
         "未发送：InA 均衡 第3段、预设 U05 保存。重新连接后请重新操作这些项目。"},
        {"both, the newer value of the written change waiting",
         {{written(gain(2)), unsent(mute(3)), unsent(gain(2))}, {}},
         "Not confirmed, it may have been applied: Out1 gain. Check this setting after "
         "reconnecting.\nNot sent: Out2 mute, Out1 gain. Repeat them after reconnecting.",
         "未确认，可能已生效：Out1 增益。重新连接后请检查此项设置。\n"
         "未发送：Out2 静音、Out1 增益。重新连接后请重新操作这些项目。"},
        {"a change waiting twice is named once, and is one change",
         {{written(poll()), unsent(gain(3)), unsent(gain(3))}, {}},
         "Not sent: Out2 gain. Repeat it after reconnecting.",
         "未发送：Out2 增益。重新连接后请重新操作此项。"},
        {"several written, as the link reports them when replies stopped matching",
         {{written(gain(2)), written(mute(0))}, {}},
         "Not confirmed, they may have been applied: Out1 gain, InA mute. Check these settings "
         "after reconnecting.",
         "未确认，可能已生效：Out1 增益、InA 静音。重新连接后请检查这些设置。"},
        {"a few names, then how many more",
         {{written(gain(2)), unsent(gain(0)), unsent(gain(1)), unsent(mute(0)), unsent(mute(1)),
           unsent(peq(7, 6))},
          {}},
         "Not confirmed, it may have been applied: Out1 gain. Check this setting after "
         "reconnecting.\nNot sent: InA gain, InB gain, InA mute and 2 more. Repeat them after "
         "reconnecting.",
         "未确认，可能已生效：Out1 增益。重新连接后请检查此项设置。\n"
         "未发送：InA 增益、InB 增益、InA 静音 及另外 2 项。重新连接后请重新操作这些项目。"},
        {"a store whose store frame waits behind the name",
         {{written(presetName())}, {notSent(store(4))}},
         "Not confirmed, it may have been applied: preset name. Check this setting after "
         "reconnecting.\nNot sent: preset U04 store. Repeat it after reconnecting.",
         "未确认，可能已生效：预设名称。重新连接后请检查此项设置。\n"
         "未发送：预设 U04 保存。重新连接后请重新操作此项。"},
        {"an operation its own frame names: the frame tells",
         {{written(downloadStart())}, {notSent(downloadStart())}},
         "Not confirmed, it may have been applied: unit download. Check this setting after "
         "reconnecting.",
         "未确认，可能已生效：整机数据下传。重新连接后请检查此项设置。"},
        {"a download part written",
         {{written(request(1, Mcs::DOWNLOAD, {3, 6}))}, {mayHaveApplied(downloadStart())}},
         "Not confirmed, they may have been applied: unit download, preset U07 download. Check "
         "these settings after reconnecting.",
         "未确认，可能已生效：整机数据下传、预设 U07 下传。重新连接后请检查这些设置。"},
        {"a preset file leads the changes it streamed",
         {{written(gain(2)), unsent(gain(0)), unsent(gain(1)), unsent(mute(0)), unsent(mute(1))},
          {presetFile()}},
         "Not confirmed, they may have been applied: preset file, Out1 gain. Check these settings "
         "after reconnecting.\nNot sent: InA gain, InB gain, InA mute and 1 more. Repeat them "
         "after reconnecting.",
         "未确认，可能已生效：预设文件、Out1 增益。重新连接后请检查这些设置。\n"
         "未发送：InA 增益、InB 增益、InA 静音 及另外 1 项。重新连接后请重新操作这些项目。"},
        {"an upload that stopped",
         {{written(poll())}, {unitUpload()}},
         "Not sent: unit upload. Repeat it after reconnecting.",
         "未发送：整机数据上传。重新连接后请重新操作此项。"},
    };
    // Each translator is built once and serves every case, so one lost set must yield both texts.
    const TableTexts english(LanguageName::English);
    const TableTexts chinese(LanguageName::ChineseGB);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LostChangesReport::text(c.lost, english), QString::fromUtf8(c.english));
        EXPECT_EQ(LostChangesReport::text(c.lost, chinese), QString::fromUtf8(c.chinese));
    }
}

// The longest report a link can leave (several frames written since the replies last matched,
// the longest names on both lines, more behind them) is shown whole in the scan dialog, in
// both languages. An unfinished operation's name is shorter than these.
TEST(LostChangesReportTest, LongestReportFitsTheScanDialog) {
    // Five copies written and five unsent fill each line with long names. Three are shown, then
    // "and 2 more" follows, which is the longest text either line can hold.
    const LostChanges lost = {
        {
            written(copy(6, 7)),
            written(copy(5, 6)),
            written(copy(4, 5)),
            written(copy(3, 4)),
            written(copy(2, 3)),
            unsent(copy(7, 6)),
            unsent(copy(6, 5)),
            unsent(copy(5, 4)),
            unsent(copy(4, 3)),
            unsent(copy(3, 2)),
        },
        {},
    };
    const struct {
        const char* language;
        const char* more;
        const char* ending;
    } cases[] = {{LanguageName::English, "and 2 more", "Repeat them after reconnecting."},
                 {LanguageName::ChineseGB, "及另外 2 项", "重新连接后请重新操作这些项目。"}};
    // For each language a fresh scan dialog is built on that table, shown, and told that the link
    // broke with these changes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const TableTexts texts(c.language);
        TfmNetwork dialog(NoServices::scanOwner(), texts);
        dialog.show();
        dialog.LinkBroken(lost);
        // The report reaches lblScan only once tmLinkBroken has stopped. The test waits for that,
        // then runs pending events so the layout settles before measuring.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.tmLinkBroken->isActive(); }, 5000));
        QCoreApplication::processEvents();
        const QLabel* report = dialog.lblScan;
        // The "more" phrase appears once on each line and the text ends with the unsent line's
        // advice, so the label holds the full report and not a shorter one.
        EXPECT_EQ(report->text().count(QString::fromUtf8(c.more)), 2) << "the longest report";
        EXPECT_TRUE(report->text().endsWith(QString::fromUtf8(c.ending))) << "the longest report";
        // heightForWidth gives the height the wrapped text needs at the label's current width, and
        // that must not exceed the height the label has.
        EXPECT_LE(report->heightForWidth(report->width()), report->height())
            << "the report is cut off";
    }
}
