// Start-up: the forms are created in their fixed order, the main window's creation runs
// before any other form exists and its show after all of them, the splash comes and goes.
#include "tests/ui/FormsTestSupport.h"

#include "app/SplashScreen.h"
#include "device/Constants.h"
#include "dialogs/PanelLock.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmNetwork.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/eq/EqWindow.h"

#include <QFile>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// The forms created, in order, from the start-up record.
QStringList createdForms() {
    QStringList forms;
    for (const QString& e : startupEvents())
        if (e.startsWith("fm")) forms << e;
    return forms;
}

} // namespace

// The user settings live under the program's own organisation, not Qt's "Unknown
// Organization", in the file the README names, with the panel lock's key it names.
TEST(ApplicationIdentityTest, SettingsLiveWhereTheReadmeSays) {
    const QString oldOrganisation = QCoreApplication::organizationName();
    const QString oldName = QCoreApplication::applicationName();
    SetApplicationIdentity();
    const QString file = QSettings().fileName();
    QCoreApplication::setOrganizationName(oldOrganisation);
    QCoreApplication::setApplicationName(oldName);

    const QString place = QString("%1/%2.conf").arg(OrganizationName, ApplicationTitle);
    EXPECT_FALSE(file.contains("Unknown Organization")) << file.toStdString();
    EXPECT_TRUE(file.endsWith("/" + place)) << file.toStdString();

    QFile readme(ZX_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    EXPECT_TRUE(text.contains(place)) << "the README names the settings file";
    const QString key = PanelLock::DefaultCodeKey; // "Group/Key": [Group] and Key= in the file
    EXPECT_TRUE(text.contains(key.section('/', 0, 0)) && text.contains(key.section('/', 1)))
        << "the README names the key of the lock code";
}

namespace {
// The forms as the start-up creates them.
class FormCreationTest : public FormsFixture {};
// The splash screen of the start-up.
class SplashTest : public FormsFixture {};
} // namespace

TEST_F(FormCreationTest, FormsAreCreatedInTheTableOrder) {
    const QStringList created = createdForms();
    const auto& expected = formCreationTable();
    ASSERT_EQ(created.size(), 41);
    ASSERT_EQ(expected.size(), 41u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(created[i], expected[i]) << "position " << i + 1;
}

TEST_F(FormCreationTest, MainFormCreateRunsBeforeAnyOtherFormAndShowAfterAll) {
    const QStringList& events = startupEvents();
    ASSERT_GE(events.size(), 2);
    EXPECT_EQ(events[0], "FormCreate");
    EXPECT_EQ(events[1], "fmMain");
    EXPECT_FALSE(events.contains("FormShow")) << "nothing is shown before the loop starts";
    m().show();
    EXPECT_EQ(startupEvents().back(), "FormShow");
    EXPECT_EQ(startupEvents().count("FormShow"), 1);
    m().hide();
    m().show();
    EXPECT_EQ(startupEvents().count("FormShow"), 1) << "the main window's show runs once";
}

// Every form is a hidden top-level window owned by the main window, found under its name.
TEST_F(FormCreationTest, EveryFormIsAHiddenWindowOfTheMainWindow) {
    for (const QString& name : createdForms()) {
        SCOPED_TRACE(name.toStdString());
        if (name == "fmMain") continue;
        auto* form = m().findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->isWindow());
        EXPECT_FALSE(form->isVisible());
        form->show();
        EXPECT_FALSE(form->windowTitle().isEmpty()) << "every window has a caption once shown";
        form->hide();
    }
}

TEST_F(FormCreationTest, GlobalsAreSetAndClearedWithTheMainWindow) {
    EXPECT_NE(fmPeqInA, nullptr);
    EXPECT_NE(fmCompOut6, nullptr);
    EXPECT_NE(fmExit, nullptr);
    main_.reset();
    EXPECT_EQ(fmPeqInA, nullptr);
    EXPECT_EQ(fmCompOut6, nullptr);
    EXPECT_EQ(fmExit, nullptr);
}

namespace {
// Whether the idle work after the main window's first paint was done when the main window
// (its client area) was first painted.
class FirstPaintWatch : public QObject {
public:
    bool painted = false;
    bool preparedBefore = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            preparedBefore = startupEvents().contains("PrepareEditors");
        }
        return false;
    }
};

// The EQ windows, each as its first show would find it: hidden, with no plot and no curve.
void expectNoEqPlot(const char* when) {
    SCOPED_TRACE(when);
    for (int ch = 0; ch < 8; ++ch) {
        SCOPED_TRACE(ch);
        EqEditorWindow* w = EqWindowFor(ch);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(w->CurvePlot, nullptr) << "no curve arrays while hidden";
        EXPECT_EQ(w->fftDraw(), nullptr) << "no plot pages while hidden";
        EXPECT_EQ(w->PlotDrawCount().whole, 0);
    }
}
} // namespace

// The first EQ window of a start paid for work that belongs to no window (the response grid,
// the plot's number measurements, the fonts' first use). The program does it once, after the
// main window's first paint while it is idle, and no hidden EQ window gets a plot or a curve.
TEST_F(FormCreationTest, EditorsArePreparedOnceAfterTheFirstPaintWithoutAHiddenPlot) {
    FirstPaintWatch watch;
    m().centralWidget()->installEventFilter(&watch);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(startupEvents().contains("PrepareEditors")) << "nothing before the show";

    m().show();
    ASSERT_TRUE(QTest::qWaitFor([] { return startupEvents().contains("PrepareEditors"); }, 5000));
    EXPECT_TRUE(watch.painted);
    EXPECT_FALSE(watch.preparedBefore) << "prepared before the main window's first paint";
    expectNoEqPlot("after the preparation");

    m().hide();
    m().show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(startupEvents().count("PrepareEditors"), 1) << "once per start";
    expectNoEqPlot("after a second show");

    // The first EQ window opened then builds and draws its plot as it always did.
    QTest::mouseClick(m().label("lbMatrixPeqOut1"), Qt::LeftButton);
    EqEditorWindow* out1 = EqWindowFor(2);
    ASSERT_TRUE(out1->isVisible());
    ASSERT_NE(out1->CurvePlot, nullptr);
    EXPECT_EQ(out1->PlotDrawCount().whole, 1);
    out1->hide();
}

TEST_F(SplashTest, SplashShowsFromStartUpUntilTheMainWindowIsShown) {
    auto* splash = m().findChild<SplashScreen*>("asScreen");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    m().show();
    EXPECT_TRUE(m().tmSplashOff->isActive()) << "the show starts the splash timer";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash->isVisible(); }, 2000));
    EXPECT_FALSE(m().tmSplashOff->isActive()) << "the timer fires once";
}

TEST_F(SplashTest, SplashClosesOnItsOwnTimeOut) {
    auto* splash = m().findChild<SplashScreen*>("asScreen");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash->isVisible(); }, 2000))
        << "the splash does not stay when the main window is never shown";
    m().tmSplashOffTimer(); // hiding a hidden splash does nothing
    EXPECT_FALSE(splash->isVisible());
}

// An exception while the forms are created is shown, every form made so far goes, and the
// program ends with 0 instead of aborting.
TEST(StartupGuardTest, FailureDuringFormCreationIsShownAndEndsInOrder) {
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* message;
    } cases[] = {
        {"standard exception", [] { throw std::runtime_error("Out of system resources"); },
         "Out of system resources"},
        {"any other object", [] { throw 42; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto env = formsEnvironment();
        RecordingEnvironment* recorded = env.get();
        Environment::set(std::move(env));
        const int rc = RunEditor([&] {
            auto main = CreateForms();
            main->tmStartConnect->stop();
            EXPECT_NE(fmExit, nullptr);
            c.fail();
            return main;
        });
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(recorded->messages, std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(fmExit, nullptr) << "the forms are gone";
        Environment::set(nullptr);
    }
}

// A form whose constructor throws while the forms are created: the guard shows the message,
// the forms made so far go, and the program ends with 0. The scan dialog asks the
// environment for its 10 s watchdog interval in its constructor; that is where this throws.
TEST(StartupGuardTest, FormConstructorThrowingDuringStartUpIsShownAndEndsInOrder) {
    constexpr int ScanWatchDogMs = 10000;
    auto env = formsEnvironment();
    RecordingEnvironment* recorded = env.get();
    env->scale = [](int ms) {
        if (ms == ScanWatchDogMs) throw std::runtime_error("Cannot create the scan dialog");
        return ms <= 1 ? ms : std::max(1, ms / 10);
    };
    Environment::set(std::move(env));
    const int rc = RunEditor([] { return CreateForms(); });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(recorded->messages, std::vector<QString>{"Cannot create the scan dialog"});
    EXPECT_TRUE(startupEvents().contains("fmMain")) << "start-up had begun";
    EXPECT_FALSE(startupEvents().contains("fmNetwork")) << "the scan dialog was never made";
    EXPECT_EQ(fmExit, nullptr) << "the forms are gone";
    EXPECT_EQ(fmNetwork, nullptr);
    Environment::set(nullptr);
}
