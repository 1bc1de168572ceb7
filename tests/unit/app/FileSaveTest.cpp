// File > Save writes the preset file under its own name ("live" as "live.prs"). The file
// dialog asked only about the name chosen, so replacing another file that exists is asked
// first, in the program's language, saying which name the file is saved under; No writes
// nothing. A save that fails says which file, why, and that the file there is kept.
#include "tests/ui/FormsTestSupport.h"

#include "device/LUnitControl.h"
#include "tests/ShownWhole.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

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

    // A box as the user saw it: its text, and how it sits on the screen.
    struct Box {
        QString text;
        std::string cut = "no box came up"; // notShownWhole of its text
        int width = 0, screenWidth = 0;     // px, the box with its frame, the screen's room
    };

    // Clicks File > Save; the box that comes up (a message box, or the box of a text too
    // long for one) is looked at, shot into the build's screens folder and handed to act,
    // which answers it.
    Box saveSeeing(const QString& shot, const std::function<void(QDialog&)>& act) {
        Box seen;
        QTimer watcher; // the box is modal: looked at and answered from its own loop
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            watcher.stop();
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
                seen.text = label->text();
                seen.cut = notShownWhole(*label);
            } else if (auto* text = box->findChild<MessageText*>("lbLongMessage")) {
                seen.text = text->text();
                seen.cut = notShownWhole(*text);
            }
            seen.width = box->frameGeometry().width();
            seen.screenWidth = box->screen()->availableGeometry().width();
            const QString screens = QCoreApplication::applicationDirPath() + "/screens";
            QDir().mkpath(screens);
            box->grab().save(screens + "/" + shot + ".png");
            act(*box);
        });
        watcher.start();
        m().menuItem("Save")->trigger();
        return seen;
    }

    // A key pressed as the user presses it: to the box's control that has the focus.
    static void press(QDialog& box, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focus = box.focusWidget();
        QTest::keyClick(focus ? focus : &box, Qt::Key(key), mods);
    }

    QTemporaryDir dir_;
};

} // namespace

// The question comes only where the save would replace a file other than the one chosen:
// where the dialog has already asked (the name written is the one chosen) or where nothing
// would be replaced, the file is written at once.
TEST_F(FileSaveTest, SavingUnderAnotherNameAsksBeforeReplacingIt) {
    const Seen english{
        "Save As",
        "The file will be saved as live.prs.\nlive.prs already exists.\nDo you want to "
        "replace it?",
        "&Yes", "&No", true};
    const Seen chinese{
        QString::fromUtf8("另存为"),
        QString::fromUtf8("文件将保存为 live.prs。\nlive.prs 已存在。\n您想要替换它吗？"),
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

// A failed save names the file (not its folder), says why in the program's language and, when
// a file was there, that it is kept; the shown box is read as the user reads it.
TEST_F(FileSaveTest, FailedSaveSaysWhichFileWhyAndThatTheOldOneIsKept) {
    const struct {
        const char* name;
        const char* language; // menu item
        const char* chosen;   // under the test's folder
        bool exists;          // the written file exists before the save
        const char* expected;
    } cases[] = {
        {"English, folder missing", "English", "gone/live.v2", false,
         "live.v2.prs was not saved: the folder does not exist."},
        {"Chinese, folder missing", "ChineseSimplified", "gone/live", false,
         "live.prs 未能保存：文件夹不存在。"},
        {"English, a folder where the file goes", "English", "live", true,
         "live.prs was not saved: the system reported an error.\nThe file that was there is "
         "kept unchanged."},
        {"Chinese, a folder where the file goes", "ChineseSimplified", "live", true,
         "live.prs 未能保存：系统发生错误。\n原有的文件保持不变。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(c.language);
        // A folder of that name cannot be replaced by a file: the save fails at its end.
        QDir(dir_.path()).rmdir("live.prs");
        if (c.exists) {
            ASSERT_TRUE(QDir(dir_.path()).mkdir("live.prs"));
        }
        env_->messages.clear();
        env_->answerYes = true;
        env_->realMessageBoxes = false;
        env_->nextSaveFile = dir_.filePath(c.chosen);
        m().menuItem("Save")->trigger();
        ASSERT_EQ(env_->messages.size(), 1u);
        EXPECT_EQ(env_->messages[0].toStdString(), std::string(c.expected));
        EXPECT_FALSE(env_->messages[0].contains(dir_.path())) << "the name, not the path";
        if (c.exists) {
            EXPECT_TRUE(QFileInfo(dir_.filePath("live.prs")).isDir()) << "what was there stays";
        }
    }
}

// A refused preset file keeps "Open File Error !!" and says why on a second line, in the
// program's language, with the file's true size: a unit file of 18,395 bytes opened as a preset
// file was said to be 617 bytes (the reader stops one byte past 616). The box's text is
// selected with the mouse and copied as plain text, as in every message box; the box is shot
// for a look.
TEST_F(FileSaveTest, RefusedPresetFileSaysWhy) {
    const struct {
        const char* language;
        int size; // bytes of the file opened
        const char* expected;
    } cases[] = {
        {"English", 300, "Open File Error !!\nA preset file is 616 bytes; this one is 300."},
        {"ChineseSimplified", 300, "开启档案错误 !!\n预设文件应为 616 字节，此文件为 300 字节。"},
        {"English", 18395, "Open File Error !!\nA preset file is 616 bytes; this one is 18395."},
        {"ChineseSimplified", 18395,
         "开启档案错误 !!\n预设文件应为 616 字节，此文件为 18395 字节。"},
    };
    env_->modal = RecordingEnvironment::Modal::Show;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.size));
        const QString path = dir_.filePath(QString("refused-%1.prs").arg(c.size));
        ASSERT_TRUE(writeBytes(path, QByteArray(c.size, 'x')));
        choose(c.language);
        env_->messages.clear();
        env_->nextOpenFile = path;
        m().menuItem("Open")->trigger();
        ASSERT_EQ(env_->messages.size(), 1u);
        EXPECT_EQ(env_->messages[0].toStdString(), std::string(c.expected));
        QWidget* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "fmInformation" && w->isVisible()) box = w;
        ASSERT_NE(box, nullptr);
        const QString screens = QCoreApplication::applicationDirPath() + "/screens";
        QDir().mkpath(screens);
        box->grab().save(screens + QString("/open-refused-%1-%2.png").arg(c.language).arg(c.size));

        // The user clicks in the text, selects it all and copies it.
        auto* text = box->findChild<QLabel*>("lbMessage");
        ASSERT_NE(text, nullptr);
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->text().toStdString(), std::string(c.expected));
        EXPECT_EQ(copied->formats().join(", ").toStdString(), "text/plain");
        box->hide();
    }
}

// A file name of 255 bytes, in Chinese or without a space, is shown whole in the box that says a
// save failed and in the question before a file is replaced, in both languages, and no box is
// wider than the screen: a message box's label broke no word, so such a name made the box
// 1028 px wide. The boxes are answered from the keyboard: Enter closes the message, Escape
// answers No.
TEST_F(FileSaveTest, LongFileNamesAreShownWholeInTheSaveBoxes) {
    const QByteArray old = "an older preset file";
    for (const char* language : {"English", "ChineseSimplified"}) {
        for (const LongFileName& file : LongFileNames) {
            for (const bool question : {false, true}) {
                const QString shot =
                    QString("%1-%2-%3")
                        .arg(question ? "question-replace" : "save-failed", language, file.name);
                SCOPED_TRACE(shot.toStdString());
                choose(language);
                const QString written = dir_.filePath(file.fileName);
                QFile::remove(written);
                if (question) {
                    // Chosen without ".prs": the file is written under the name that exists.
                    ASSERT_TRUE(writeBytes(written, old));
                    env_->nextSaveFile = written.chopped(4);
                } else {
                    env_->nextSaveFile = dir_.filePath("gone/" + file.fileName);
                }
                env_->messages.clear();
                env_->questions.clear();
                const Box seen = saveSeeing(shot, [question](QDialog& box) {
                    press(box, question ? Qt::Key_Escape : Qt::Key_Return);
                });
                EXPECT_EQ(seen.cut, "");
                EXPECT_EQ(seen.text.count(file.fileName), question ? 2 : 1) << "the name whole";
                EXPECT_LE(seen.width, seen.screenWidth) << "the box is wider than the screen";
                EXPECT_EQ(env_->questions.size(), question ? 1u : 0u);
                EXPECT_EQ(env_->messages.size(), question ? 0u : 1u);
                EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the key closed the box";
                if (question) {
                    EXPECT_EQ(readBytes(written), old) << "Escape answers No";
                }
            }
        }
    }
}

// Text copied from a box is the text the program gave it, nothing added and as plain text only,
// from every box a save raises: the box of a failed save (a short name, and a name without spaces
// too wide for a message box) and the question before a file is replaced. The user clicks in the
// text, selects it all and copies it; Enter or Escape still answers the box afterwards. Whether a
// message box's text could be selected was left to the style: under one that does not allow it
// the text of a failed save could not be copied at all.
TEST_F(FileSaveTest, TextCopiedFromTheSaveBoxesIsThePlainText) {
    const QByteArray old = "an older preset file";
    const struct {
        const char* name;
        QString fileName;
        bool question; // the replace question, else the box of a failed save
    } cases[] = {
        {"failed save", "live.prs", false},
        {"failed save of a long name", LongFileNames[1].fileName, false},
        {"replace question", "live.prs", true},
    };
    ASSERT_EQ(QString(LongFileNames[1].name), "letters-255-bytes");
    const struct StyleBack {
        QString name;
        ~StyleBack() { QApplication::setStyle(name); }
    } styleBack{QApplication::style()->name()};
    const struct {
        const char* style;
        const char* language;
    } runs[] = {{"Fusion", "English"}, {"Fusion", "ChineseSimplified"}, {"Windows", "English"}};
    for (const auto& run : runs) {
        ASSERT_NE(QApplication::setStyle(run.style), nullptr) << run.style;
        const char* language = run.language;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(run.style) + ", " + language + ", " + c.name);
            choose(language);
            const QString written = dir_.filePath(c.fileName);
            QFile::remove(written);
            if (c.question) {
                ASSERT_TRUE(writeBytes(written, old));
                env_->nextSaveFile = written.chopped(4);
            } else {
                env_->nextSaveFile = dir_.filePath("gone/" + c.fileName);
            }
            env_->messages.clear();
            env_->questions.clear();
            QGuiApplication::clipboard()->clear();
            QStringList formats;
            saveSeeing(QString("copy-%1-%2").arg(language, c.question ? "question" : "failed"),
                       [&](QDialog& box) {
                           QWidget* text = box.findChild<QLabel*>("qt_msgbox_label");
                           if (auto* own = box.findChild<MessageText*>("lbLongMessage"))
                               text = own->viewport();
                           if (text) QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(5, 5));
                           press(box, Qt::Key_A, Qt::ControlModifier);
                           press(box, Qt::Key_C, Qt::ControlModifier);
                           if (const QMimeData* copied = QGuiApplication::clipboard()->mimeData())
                               formats = copied->formats();
                           press(box, c.question ? Qt::Key_Escape : Qt::Key_Return);
                       });
            const std::vector<QString>& shown = c.question ? env_->questions : env_->messages;
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), shown[0].toStdString());
            EXPECT_EQ(formats.join(", ").toStdString(), "text/plain");
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the key answered the box";
            if (c.question) {
                EXPECT_EQ(readBytes(written), old) << "Escape answers No";
            }
        }
    }
}

// Qt's file dialog keeps the folders it visited and its view with QSettings, as "QtProject" in
// the user's configuration, and the editor writes no settings. With the user's configuration in
// a folder of its own, a file is chosen with File > Open through the dialog (its name typed and
// Return pressed), the dialog opened again and File > Save's dialog cancelled: nothing is
// written there. Within the run the dialog starts where the last file was chosen and keeps
// that folder in its history.
TEST_F(FileSaveTest, FileDialogsWriteNoSettings) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.filePath(".config");
    const QString folder = home.filePath("presets");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString chosen = folder + "/live.prs";
    ASSERT_TRUE(writeBytes(chosen, QByteArray(300, 'x')));
    const struct Restore {
        QByteArray home = qgetenv("HOME"), xdg = qgetenv("XDG_CONFIG_HOME");
        ~Restore() {
            qputenv("HOME", home);
            qputenv("XDG_CONFIG_HOME", xdg);
        }
    } restore;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, config);
    env_->realFileDialogs = true;

    struct Seen {
        QString folder;
        QStringList history;
    };
    // Runs the dialog of a menu item; act answers it from its own loop.
    const auto run = [this](const char* item, const std::function<void(QFileDialog&)>& act) {
        Seen seen;
        QTimer watcher;
        watcher.setInterval(10);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            watcher.stop();
            seen = {dialog->directory().absolutePath(), dialog->history()};
            const QPointer<QFileDialog> open(dialog);
            act(*dialog);
            if (open && open->isVisible()) open->reject(); // a failed act ends the test's wait
        });
        watcher.start();
        m().menuItem(item)->trigger();
        return seen;
    };
    env_->modal = RecordingEnvironment::Modal::Show;
    env_->messages.clear();
    run("Open", [&](QFileDialog& dialog) {
        // The name as pasted: typed, the completer's list would take the Return.
        auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(chosen);
        QTest::keyClick(name, Qt::Key_Return);
    });
    ASSERT_EQ(env_->messages.size(), 1u) << "the chosen file was opened (and refused)";
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "fmInformation") w->hide();
    const Seen again = run("Open", [](QFileDialog& dialog) { dialog.reject(); });
    run("Save", [](QFileDialog& dialog) { dialog.reject(); });

    EXPECT_EQ(again.folder, QDir(folder).absolutePath()) << "where the last file was chosen";
    EXPECT_TRUE(again.history.contains(QDir(folder).absolutePath()))
        << again.history.join(", ").toStdString();
    QStringList written;
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        written << QDir(home.path()).relativeFilePath(files.next());
    EXPECT_EQ(written, QStringList{"presets/live.prs"});
    const QSettings read(QSettings::NativeFormat, QSettings::UserScope, "ZX417");
    EXPECT_EQ(QFileInfo(read.fileName()).absolutePath(), config)
        << "the editor's own setting is read from the user's configuration again";
}
