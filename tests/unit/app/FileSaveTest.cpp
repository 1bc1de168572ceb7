// File > Save writes the preset file under its own name ("live" as "live.prs"). The file
// dialog asked only about the name chosen, so replacing another file that exists is asked
// first, with Qt's own overwrite question in the program's language; No writes nothing.
#include "tests/ui/FormsTestSupport.h"

#include "device/LUnitControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The question box as the user saw it.
struct Seen {
    QString title, text, yes, no;
    bool noIsDefault = false;
};

class FileSaveTest : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        ASSERT_TRUE(dir_.isValid());
        env_->realMessageBoxes = true;
    }

    // Clicks File > Save; a question box that comes up is looked at, shot into the build's
    // screens folder and answered by clicking Yes or No.
    Seen saveAnswering(bool yes, const QString& shot) {
        Seen seen;
        QTimer watcher; // the box is modal: looked at and answered from its own loop
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            watcher.stop();
            seen = {box->windowTitle(), box->text(), box->button(QMessageBox::Yes)->text(),
                    box->button(QMessageBox::No)->text(),
                    box->defaultButton() == box->button(QMessageBox::No)};
            const QString screens = QCoreApplication::applicationDirPath() + "/screens";
            QDir().mkpath(screens);
            box->grab().save(screens + "/" + shot + ".png");
            QTest::mouseClick(box->button(yes ? QMessageBox::Yes : QMessageBox::No),
                              Qt::LeftButton);
        });
        watcher.start();
        m().menuItem("Save")->trigger();
        return seen;
    }

    QTemporaryDir dir_;
};

} // namespace

// The question comes only where the save would replace a file other than the one chosen:
// where the dialog has already asked (the name written is the one chosen) or where nothing
// would be replaced, the file is written at once.
TEST_F(FileSaveTest, SavingUnderAnotherNameAsksBeforeReplacingIt) {
    const Seen english{"Save As", "live.prs already exists.\nDo you want to replace it?", "&Yes",
                       "&No", true};
    const Seen chinese{QString::fromUtf8("另存为"),
                       QString::fromUtf8("live.prs 已存在。\n您想要替换它吗？"),
                       QString::fromUtf8("是(&Y)"), QString::fromUtf8("否(&N)"), true};
    const Seen none{};
    const struct {
        const char* name;
        const char* language; // menu item
        const char* chosen;   // what the file dialog returned
        bool exists;          // live.prs exists before the save
        bool yes;             // the answer clicked
        Seen expected;
    } cases[] = {
        {"English, no extension, No", "English", "live", true, false, english},
        {"English, capital extension, Yes", "English", "live.PRS", true, true, english},
        {"Chinese, no extension, No", "ChineseSimplified", "live", true, false, chinese},
        {"Chinese, capital extension, Yes", "ChineseSimplified", "live.PRS", true, true, chinese},
        {"the name chosen, asked by the dialog", "English", "live.prs", true, true, none},
        {"nothing to replace", "English", "live", false, true, none},
        {"nothing to replace, capitals", "English", "live.PRS", false, true, none},
    };
    const QString written = dir_.filePath("live.prs");
    const QByteArray old = "an older preset file";
    BSTM content = m().model().SerializePreset();
    content.insert(content.end(), {0x0D, 0x0A});
    const QByteArray saved(reinterpret_cast<const char*>(content.data()),
                           qsizetype(content.size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.language);
        QFile::remove(written);
        if (c.exists) {
            ASSERT_TRUE(writeBytes(written, old));
        }
        env_->questions.clear();
        env_->messages.clear();
        env_->nextSaveFile = dir_.filePath(c.chosen);

        const QString shot =
            QString("question-replace-%1-%2").arg(c.language, c.yes ? "yes" : "no");
        const Seen seen = saveAnswering(c.yes, shot);
        EXPECT_EQ(seen.title.toStdString(), c.expected.title.toStdString());
        EXPECT_EQ(seen.text.toStdString(), c.expected.text.toStdString());
        EXPECT_EQ(seen.yes.toStdString(), c.expected.yes.toStdString());
        EXPECT_EQ(seen.no.toStdString(), c.expected.no.toStdString());
        EXPECT_EQ(seen.noIsDefault, c.expected.noIsDefault) << "Enter keeps the old file";
        EXPECT_EQ(env_->questions.size(), c.expected.text.isEmpty() ? 0u : 1u);
        EXPECT_EQ(readBytes(written), c.yes ? saved : old);
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"live.prs"})
            << "nothing but the preset file is written";
        EXPECT_TRUE(env_->messages.empty());
    }
}
