#include "dialogs/LostChangesReport.h"

#include "app/LanguageTable.h"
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
    explicit TableTexts(const char* language) : table_(LanguageTable::builtIn(language)) {}
    QString Translate(const QString& key) const override { return table_.translate(key); }

private:
    const LanguageTable& table_;
};

UnansweredFrame written(BSTM frame) {
    return {std::move(frame), true};
}
UnansweredFrame unsent(BSTM frame) {
    return {std::move(frame), false};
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
BSTM poll() {
    return request(1, Mcs::MCS_POLL);
}
BSTM levels() {
    return request(1, Mcs::MCS_GET_LEVELS);
}

} // namespace

// The report says "not confirmed" only for written frames and "not sent" only for frames
// never written, names each change once per line, and leaves polls and reads out.
TEST(LostChangesReportTest, WrittenAndUnsentChangesAreToldApart) {
    const struct {
        const char* name;
        std::vector<UnansweredFrame> frames;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"nothing held", {}, "", ""},
        {"only a poll in flight and a level request waiting",
         {written(poll()), unsent(levels())},
         "",
         ""},
        {"a gain written without its acknowledgement",
         {written(gain(2))},
         "Not confirmed (it may have been applied): Out1 gain",
         "未确认（可能已生效）：Out1 增益"},
        {"changes queued behind a level request",
         {written(levels()), unsent(peq(0, 2)), unsent(store(5))},
         "Not sent: InA EQ band 3, preset U05 store",
         "未发送：InA 均衡 第3段、预设 U05 保存"},
        {"both, the newer value of the written change waiting",
         {written(gain(2)), unsent(mute(3)), unsent(gain(2))},
         "Not confirmed (it may have been applied): Out1 gain\nNot sent: Out2 mute, Out1 gain",
         "未确认（可能已生效）：Out1 增益\n未发送：Out2 静音、Out1 增益"},
        {"a change waiting twice is named once",
         {written(poll()), unsent(gain(3)), unsent(mute(0)), unsent(gain(3))},
         "Not sent: Out2 gain, InA mute",
         "未发送：Out2 增益、InA 静音"},
        {"a few names, then how many more",
         {written(gain(2)), unsent(gain(0)), unsent(gain(1)), unsent(mute(0)), unsent(mute(1)),
          unsent(peq(7, 6))},
         "Not confirmed (it may have been applied): Out1 gain\n"
         "Not sent: InA gain, InB gain, InA mute and 2 more",
         "未确认（可能已生效）：Out1 增益\n未发送：InA 增益、InB 增益、InA 静音 及另外 2 项"},
    };
    const TableTexts english(LanguageName::English);
    const TableTexts chinese(LanguageName::ChineseGB);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LostChangesReport::text(c.frames, english), QString::fromUtf8(c.english));
        EXPECT_EQ(LostChangesReport::text(c.frames, chinese), QString::fromUtf8(c.chinese));
    }
}

// The longest report the link can leave (one frame in flight, the longest names waiting, and
// more behind them) is shown whole in the scan dialog, in both languages.
TEST(LostChangesReportTest, LongestReportFitsTheScanDialog) {
    const std::vector<UnansweredFrame> frames = {
        written(peq(1, 4)),
        unsent(request(1, Mcs::MCS_COPY_CHANNEL, {6, 7})),
        unsent(request(1, Mcs::MCS_COPY_CHANNEL, {5, 6})),
        unsent(request(1, Mcs::MCS_COPY_CHANNEL, {4, 5})),
        unsent(request(1, Mcs::MCS_COPY_CHANNEL, {3, 4})),
        unsent(request(1, Mcs::MCS_COPY_CHANNEL, {2, 3})),
    };
    const struct {
        const char* language;
        const char* ending;
    } cases[] = {{LanguageName::English, "and 2 more"}, {LanguageName::ChineseGB, "及另外 2 项"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const TableTexts texts(c.language);
        TfmNetwork dialog(NoServices::scanOwner(), texts);
        dialog.show();
        dialog.LinkBroken(frames);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.tmLinkBroken->isActive(); }, 5000));
        QCoreApplication::processEvents();
        const QLabel* report = dialog.lblScan;
        EXPECT_TRUE(report->text().endsWith(QString::fromUtf8(c.ending))) << "the longest report";
        EXPECT_LE(report->heightForWidth(report->width()), report->height())
            << "the report is cut off";
    }
}
