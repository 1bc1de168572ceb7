// The main window's shell: controls, menu, timers, creation, showing and the orderly exit.
#include "app/TfmMain.h"
#include "app/LanguageTable.h"
#include "app/MainCaptions.h"
#include "app/QtTranslations.h"
#include "app/StartupEvents.h"
#include "device/Constants.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "editors/eq/EqWindow.h"
#include "platform/BitmapButton.h"
#include "platform/OneShotTimer.h"
#include "platform/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
constexpr int ClientWidth = 1094;
constexpr int ClientHeight = 641;
constexpr int StartConnectMs = 300;
constexpr int DefaultTimerMs = 1000;
// The Online button's face while a processor is connected: a deep orange, on which its white
// caption reads, so the state shows at a glance. The face is drawn as a gradient whose lightest
// row is about 4 % lighter than this; the white caption keeps over 5:1 on every row (a lighter
// orange left it barely over 4.5:1 on the lower rows).
const QColor OnlineDownFace{168, 76, 0};

// The main menu as data: item name, parent name (empty for the bar), caption key, shown.
struct MenuItem {
    const char* name;
    const char* parent;
    const char* key; // nullptr: a separator; a text without "SID_" is a fixed caption
    bool shown;
    int tag;
};

constexpr MenuItem MainMenuItems[] = {
    {"File", "", "SID_FILE", true, 0},
    {"Open", "File", "SID_OPEN", true, 0},
    {"Save", "File", "SID_SAVE", true, 0},
    {"N1", "File", nullptr, true, 0},
    {"Upload", "File", "SID_UPLOAD", true, 0},
    {"Download", "File", "SID_DOWNLOAD", true, 0},
    {"N2", "File", nullptr, false, 0},
    {"FactoryDefault", "File", "SID_RETRUN_FACTORY", false, 0},
    {"N3", "File", nullptr, true, 0},
    {"Exit", "File", "SID_EXIT", true, 0},
    {"Link", "", "SID_LINK", false, 0},
    {"Copy", "", "SID_COPY", false, 0},
    {"Setting", "", "SID_SETTING", true, 0},
    {"SettingID", "Setting", "SID_SET_ID", false, 0},
    {"NetworkSetup", "Setting", "SID_SET_NETWORK", false, 0},
    {"ChNameList", "Setting", "SID_CH_NAME_LIST", true, 0},
    {"TestTone", "Setting", "SID_TEST_TONE", true, 0},
    {"Lock", "Setting", "SID_LOCK", true, 0},
    {"LanguageSel", "", "SID_LANGUAGE", true, 0},
    {"ChineseSimplified", "LanguageSel", "SID_CHINESE_SIMPLIFIED", true, 0},
    {"ChineseTraditional", "LanguageSel", "SID_CHINESE_TRODITIONAL", false, 1},
    {"English", "LanguageSel", "SID_ENGLISH", true, 2},
    {"Help", "", "SID_HELP", true, 0},
    {"Rs232Code", "Help", "SID_RS232_CODE", true, 0},
    {"N4", "Help", nullptr, false, 0},
    {"MemoShow", "Help", "Memo Show", false, 0},
    {"HidData", "Help", "HidData", false, 0},
    {"LockSetup", "Help", "SID_LOCK_SETUP", false, 0},
    {"BlockDiagram", "", "SID_BLOCK", false, 0},
    {"Connect", "", "SID_CONNECT", false, 0},
    {"Connected", "Connect", "SID_CONNECT", true, 0},
    {"N6", "Connect", nullptr, false, 0},
    {"ConnectHelp", "Connect", "SID_CONNECT_HELP", false, 0},
    {"About", "", "SID_ABOUT", true, 0},
};
} // namespace

TfmMain::TfmMain(QWidget* parent, std::unique_ptr<DeviceSession> session)
    : QMainWindow(parent),
      session_(session ? std::move(session) : std::make_unique<DeviceSession>()),
      qtTexts_(std::make_unique<QtTranslations>()) {
    setObjectName("fmMain");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* client = new QWidget(this);
    client->setObjectName("client");
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);
    buildMenu();
    buildHeader(client);
    buildStrips(client);
    buildDiagram(client);
    buildNetControls(client);
    buildTimers();
    connectSession();
    session_->AttachHidController();
    // A fixed single border: the window keeps the size of its menu and client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    FormCreate();
}

TfmMain::~TfmMain() {
    session_->DropScanAttemptLinks(); // every link worker ends before the windows go, silently
    if (DestroyHook) DestroyHook();
}

QAction* TfmMain::menuItem(const QString& name) const {
    return findChild<QAction*>(name);
}

void TfmMain::buildMenu() {
    auto* bar = menuBar();
    bar->setObjectName("MainMenu");
    auto hasItems = [](const char* name) {
        return std::any_of(std::begin(MainMenuItems), std::end(MainMenuItems),
                           [name](const MenuItem& m) { return std::strcmp(m.parent, name) == 0; });
    };
    for (const MenuItem& m : MainMenuItems) {
        QAction* action = nullptr;
        if (m.parent[0] == '\0' && !hasItems(m.name)) {
            // An item of the bar without items of its own (About) acts when clicked; as an
            // empty menu a click would only highlight it.
            action = bar->addAction(QString());
        } else if (m.parent[0] == '\0') {
            auto* menu = new QMenu(bar);
            menu->setObjectName(QString(m.name) + "Menu");
            action = bar->addMenu(menu);
        } else {
            auto* parentMenu = bar->findChild<QMenu*>(QString(m.parent) + "Menu");
            if (QString(m.name) == "Connected" || !parentMenu) continue;
            action = m.key ? parentMenu->addAction(QString()) : parentMenu->addSeparator();
        }
        action->setObjectName(m.name);
        action->setParent(this);
        action->setVisible(m.shown);
        action->setData(m.tag);
        if (m.key && !QString(m.key).startsWith("SID_")) action->setText(m.key);
    }
    // The hidden Connect menu holds its state item.
    if (auto* connectMenu = bar->findChild<QMenu*>("ConnectMenu")) {
        QAction* connected = connectMenu->addAction(QString());
        connected->setObjectName("Connected");
        connected->setParent(this);
    }
    for (const char* lang : {"ChineseSimplified", "ChineseTraditional", "English"})
        menuItem(lang)->setCheckable(true);

    auto on = [this](const char* name, void (TfmMain::*handler)()) {
        connect(menuItem(name), &QAction::triggered, this, handler);
    };
    on("Open", &TfmMain::OpenClick);
    on("Save", &TfmMain::SaveClick);
    on("Upload", &TfmMain::UploadClick);
    on("Download", &TfmMain::DownloadClick);
    on("Exit", &TfmMain::ExitClick);
    on("NetworkSetup", &TfmMain::NetworkSetupClick);
    on("ChineseSimplified", &TfmMain::ChineseSimplifiedClick);
    on("English", &TfmMain::EnglishClick);
    on("Rs232Code", &TfmMain::Rs232CodeClick);
    on("About", &TfmMain::AboutClick);
    on("ChNameList", &TfmMain::ChNameListClick);
    on("TestTone", &TfmMain::TestToneClick);
    on("Lock", &TfmMain::LockClick);
    on("Link", &TfmMain::LinkClick);
    on("Copy", &TfmMain::CopyClick);
}

void TfmMain::buildHeader(QWidget* client) {
    auto label = [client](const char* name, int x, int y, int w, int h) {
        auto* l = new QLabel(client);
        l->setObjectName(name);
        l->setGeometry(x, y, w, h);
        return l;
    };
    auto* head = label("lbHeadProcessor", 12, 6, 360, 24);
    head->setText("Digital audio processor");
    QFont headFont = head->font();
    headFont.setPointSize(14);
    headFont.setBold(true);
    head->setFont(headFont);
    label("lbLinkPort", 12, 32, 360, 18);

    auto* plPreset = new QFrame(client);
    plPreset->setObjectName("plPreset");
    plPreset->setFrameShape(QFrame::StyledPanel);
    plPreset->setGeometry(380, 6, 300, 44);
    auto* pstNum = new QLabel(plPreset);
    pstNum->setObjectName("lbPstNum");
    pstNum->setGeometry(8, 4, 140, 36);
    auto* pstName = new QLabel(plPreset);
    pstName->setObjectName("lbPstName");
    pstName->setGeometry(150, 4, 144, 36);

    for (const char* hidden : {"lbStatus", "lbShowIdNumber", "lbIp"})
        label(hidden, 0, 0, 120, 16)->hide();

    struct ButtonDef {
        const char* name;
        int x;
        void (TfmMain::*handler)();
    };
    const ButtonDef buttons[] = {
        {"rzbStore", 690, &TfmMain::rzbStoreClick},
        {"rzbRecall", 768, &TfmMain::rzbRecallClick},
        {"rzbLink", 846, &TfmMain::rzbLinkClick},
        {"rzbCopy", 924, &TfmMain::rzbCopyClick},
        {"rzbMenuLink", 1002, &TfmMain::rzbMenuLinkClick},
        {"rzbIpScan", 1002, &TfmMain::rzbIpScanClick},
    };
    for (const ButtonDef& b : buttons) {
        auto* button = new BitmapButton(client);
        button->setObjectName(b.name);
        button->setGeometry(b.x, 10, 74, 36);
        connect(button, &BitmapButton::clicked, this, b.handler);
    }
    // The Online/Offline button stays down while a processor is connected.
    button("rzbMenuLink")->setGroupIndex(1);
    button("rzbMenuLink")->setAllowAllUp(true);
    button("rzbMenuLink")->setDownColor(OnlineDownFace);
    button("rzbIpScan")->hide();
}

BitmapButton* TfmMain::button(const QString& name) const {
    return findChild<BitmapButton*>(name);
}

QLabel* TfmMain::label(const QString& name) const {
    return findChild<QLabel*>(name);
}

QTimer* TfmMain::makeTimer(const char* name, int ms, void (TfmMain::*handler)()) {
    QTimer* t = MakeOneShotTimer(this, name, ms);
    connect(t, &QTimer::timeout, this, handler);
    return t;
}

void TfmMain::buildTimers() {
    tmMatrixDraw = makeTimer("tmMatrixDraw", 100, &TfmMain::tmMatrixDrawTimer);
    tmSplashOff = makeTimer("tmSplashOff", 10, &TfmMain::tmSplashOffTimer);
    tmStartConnect = makeTimer("tmStartConnect", StartConnectMs, &TfmMain::tmStartConnectTimer);
    tmDisconnect = makeTimer("tmDisconnect", 300, &TfmMain::tmDisconnectTimer);
    tmLinkBroken = makeTimer("tmLinkBroken", 300, &TfmMain::tmLinkBrokenTimer);
    tmComScan = makeTimer("tmComScan", 1, &TfmMain::tmComScanTimer);
    tmProcessShow = makeTimer("tmProcessShow", 100, &TfmMain::tmProcessShowTimer);
    tmUpload = makeTimer("tmUpload", 300, &TfmMain::tmUploadTimer);
    tmOpenDoc = makeTimer("tmOpenDoc", 10, &TfmMain::tmOpenDocTimer);
    tmLight = makeTimer("tmLight", DefaultTimerMs, &TfmMain::tmLightTimer);
    tmMatrixDraw->start(); // enabled in the form
    prepareEditors_ = makeTimer("prepareEditors", 0, &TfmMain::prepareEditorsTimer);
}

void TfmMain::FormCreate() {
    noteStartupEvent("FormCreate");
    const QString caption = QString::fromLatin1(ProductTitle) + " " + VersionText;
    setWindowTitle(caption);
    setToolTip(ProductTitle);
    SetDeviceId(1);
    label("lbLinkPort")->clear();
    Language = LanguageName::English;
    menuItem("ChineseSimplified")->setChecked(false);
    menuItem("ChineseTraditional")->setChecked(false);
    menuItem("English")->setChecked(true);
    ApplyLanguage();
    session_->PrepareClientSocket();
    session_->GetLocalAddress();
    session_->SendDiscovery();
    EnableTimer(tmStartConnect);
}

void TfmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    WindowPlacement::CentreOnScreen(*this);
    // The first expose paints the window; what is queued behind it runs after that paint.
    windowHandle()->installEventFilter(this);
    FormShow();
}

bool TfmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        if (EqEditorWindow* eq = EqWindowFor(ChannelLayout::FirstOutput))
            preparation_ = eq->SharedDrawingSteps();
        EnableTimer(prepareEditors_);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfmMain::prepareEditorsTimer() {
    if (!preparation_.empty()) {
        const auto step = std::move(preparation_.front());
        preparation_.erase(preparation_.begin());
        step();
    }
    if (preparation_.empty())
        noteStartupEvent("PrepareEditors");
    else
        EnableTimer(prepareEditors_);
}

void TfmMain::FormShow() {
    noteStartupEvent("FormShow");
    EnableTimer(tmSplashOff);
    RefreshAll(model());
}

void TfmMain::tmSplashOffTimer() {
    tmSplashOff->stop();
    if (SplashHook) SplashHook();
}

void TfmMain::tmStartConnectTimer() {
    tmStartConnect->stop();
    // Runs the button's click exactly as a user's click would.
    rzbMenuLinkClick();
}

void TfmMain::tmMatrixDrawTimer() {
    tmMatrixDraw->stop();
    RedrawDiagram();
}

QString TfmMain::Translate(const QString& key) const {
    return LanguageTable::builtIn(Language).translate(key);
}

void TfmMain::ApplyLanguage() {
    const MainCaptionState state{session_->IsConnected(), session_->exchange().currentPreset(),
                                 [this](const QString& name) {
                                     auto* b = button(name);
                                     return b && b->isDown();
                                 }};
    const auto translate = [this](const QString& key) { return Translate(key); };
    for (const MenuItem& m : MainMenuItems)
        if (m.key && QString(m.key).startsWith("SID_")) menuItem(m.name)->setText(Translate(m.key));
    menuItem("Connected")
        ->setText(Translate(session_->IsConnected() ? "SID_DISCONNECT" : "SID_CONNECT"));
    for (const CaptionRule& rule : MainCaptions::rules()) {
        const QString text = MainCaptions::textFor(rule, state, translate);
        if (auto* action = menuItem(rule.control))
            action->setText(text);
        else if (auto* b = button(rule.control))
            b->setCaption(text);
        else if (auto* l = label(rule.control))
            l->setText(text);
    }
    ApplyLanguageToEditors();
    qtTexts_->useChinese(Language == LanguageName::ChineseGB);
}

void TfmMain::languageClick(QAction* item) {
    const QString language = MainCaptions::languageForTag(item->data().toInt());
    if (!language.isEmpty()) Language = language;
    const bool wasTicked = !item->isChecked(); // the action already toggled itself
    if (wasTicked) {
        item->setChecked(true);
        return;
    }
    for (const char* name : {"ChineseSimplified", "ChineseTraditional", "English"})
        menuItem(name)->setChecked(menuItem(name) == item);
    ApplyLanguage();
}

void TfmMain::ChineseSimplifiedClick() {
    languageClick(menuItem("ChineseSimplified"));
}

void TfmMain::EnglishClick() {
    languageClick(menuItem("English"));
}

void TfmMain::closeEvent(QCloseEvent* event) {
    // Refused while the link is closing (it ends what it does first) and, unless the user
    // confirmed the exit already, while a chain's progress window runs, as a disabled window
    // refuses it: the exit question would open under the progress window, out of reach, and a
    // chain cut short (a unit download) leaves the processor's presets erased. Once the chain
    // ends, the close asks as usual.
    if (drainWaiting_ || (progressOpen_ && ExitConfirmed != 1)) {
        event->ignore();
        return;
    }
    FormClose();
    if (ExitConfirmed != 1) {
        event->ignore();
        return;
    }
    const QString unsettled = drainLink();
    session_->CloseLinks();
    tellUnsettledAtClose(unsettled);
    event->accept();
    QApplication::quit();
}

void TfmMain::ApplyLanguageToEditors() {
    // Only the editors that exist: none while the main window itself is being created.
    EditorWindow* const editors[] = {
        fmGateInA,  fmGateInB,  fmCompOut1, fmCompOut2, fmCompOut3, fmCompOut4,
        fmCompOut5, fmCompOut6, fmOutDelay, fmPeqInA,   fmPeqInB,   fmPeqOut1,
        fmPeqOut2,  fmPeqOut3,  fmPeqOut4,  fmPeqOut5,  fmPeqOut6,
    };
    for (EditorWindow* editor : editors)
        if (editor) editor->ApplyLanguage();
}
