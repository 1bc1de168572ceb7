#include "dialogs/TfmNetwork.h"
#include "dialogs/UnsettledChangesReport.h"
#include "platform/MessageText.h"
#include "platform/OneShotTimer.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TfmNetwork* fmNetwork = nullptr;
namespace {
constexpr int InitialMax = 31;
constexpr int DialogWidth = 360;
constexpr int DialogHeight = 150;  // taller only while a report needs more lines
constexpr int MaxTextHeight = 320; // px of scan text shown at once; a longer report scrolls
constexpr const char* CannotOpenUsb = "USB: processor found but cannot be opened (%1)";

} // namespace

TfmNetwork::TfmNetwork(ScanOwner& owner, const Translator& texts, QWidget* parent)
    : QDialog(parent), owner_(owner), texts_(texts) {
    setObjectName("fmNetwork");
    setFixedSize(DialogWidth, DialogHeight);
    auto* layout = new QVBoxLayout(this);
    cbCOM = new QComboBox(this);
    cbCOM->setObjectName("cbCOM");
    cbCOM->hide();
    lblScan = new MessageText(this);
    lblScan->setObjectName("lblScan");
    lblScan->setCentredVertically(true);
    lblDeviceID = new QLabel(this);
    lblDeviceID->setObjectName("lblDeviceID");
    pbScan = new QProgressBar(this);
    pbScan->setObjectName("pbScan");
    pbScan->setRange(0, InitialMax);
    pbScan->setValue(0);
    pbScan->setTextVisible(false);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(this);
    btnOK->setObjectName("btnOK");
    btnId = new QPushButton(this);
    btnId->setObjectName("btnId");
    btnExit = new QPushButton(this);
    btnExit->setObjectName("btnExit");
    buttons->addWidget(btnOK);
    buttons->addWidget(btnId);
    buttons->addWidget(btnExit);
    layout->addWidget(lblScan);
    layout->addWidget(lblDeviceID);
    layout->addWidget(pbScan);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfmNetwork::btnOKClick);
    connect(btnId, &QPushButton::clicked, this, &TfmNetwork::btnIdClick);
    connect(btnExit, &QPushButton::clicked, this, &TfmNetwork::btnExitClick);

    tmRunUsbConnect = MakeOneShotTimer(this, "tmRunUsbConnect", RunDelayMs);
    tmRunNetConnect = MakeOneShotTimer(this, "tmRunNetConnect", RunDelayMs);
    tmRunComConnect = MakeOneShotTimer(this, "tmRunComConnect", RunDelayMs);
    tmWatchDog = MakeOneShotTimer(this, "tmWatchDog", ComWatchDogMs);
    tmConnect = MakeOneShotTimer(this, "tmConnect", RunDelayMs);
    tmLinkBroken = MakeOneShotTimer(this, "tmLinkBroken", RunDelayMs);
    tmReportRead = MakeOneShotTimer(this, "tmReportRead", ReportReadMs);
    // A USB or Ethernet link that cannot be opened ends the attempt at once; a serial port
    // that cannot be opened says "Link Broken" and the watchdog moves the scan on.
    connect(tmRunUsbConnect, &QTimer::timeout, this, [this] {
        if (!owner_.OpenUsbLink()) ConnectResult(0);
    });
    connect(tmRunNetConnect, &QTimer::timeout, this, [this] {
        if (!owner_.OpenNetLink()) ConnectResult(0);
    });
    connect(tmRunComConnect, &QTimer::timeout, this, [this] {
        if (!owner_.OpenComLink()) LinkBroken();
    });
    connect(tmWatchDog, &QTimer::timeout, this, &TfmNetwork::tmWatchDogTimer);
    connect(tmConnect, &QTimer::timeout, this, &TfmNetwork::tmConnectTimer);
    connect(tmLinkBroken, &QTimer::timeout, this, &TfmNetwork::tmLinkBrokenTimer);
    connect(tmReportRead, &QTimer::timeout, this, [this] { reportRead_ = reportHeld_; });
    ApplyLanguage();
}

void TfmNetwork::ApplyLanguage() {
    setWindowTitle(texts_.Translate("SID_CONNECT"));
    btnOK->setText(texts_.Translate("SID_START_SCAN"));
    btnExit->setText(texts_.Translate("SID_DEMO"));
    btnId->setText(texts_.Translate("SID_SET"));
}

void TfmNetwork::showEvent(QShowEvent* event) {
    ApplyLanguage();
    // The report starts with the focus: a button focused from an earlier showing would take
    // the keys typed as it appears.
    if (reportHeld_) lblScan->setFocus(Qt::OtherFocusReason);
    // A report shown again is read again before Escape closes it.
    if (reportHeld_ && !tmLinkBroken->isActive()) startReading();
    QDialog::showEvent(event);
}

void TfmNetwork::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!reportHeld_ || (!enter && event->key() != Qt::Key_Escape)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter presses the button the user moved to, once per press, and Escape is the dialog's
    // cancel once the report has been read: a key held down from before is aimed at neither.
    const bool held = isRepeat(*event);
    if (enter) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && !held) button->click();
    } else if (reportRead_ && !held) {
        QDialog::keyPressEvent(event); // Escape: the dialog's cancel
        return;
    }
    event->accept();
}

void TfmNetwork::keyReleaseEvent(QKeyEvent* event) {
    lastRelease_ = {event->key(), event->timestamp()};
    QDialog::keyReleaseEvent(event);
}

bool TfmNetwork::isRepeat(const QKeyEvent& press) const {
    // A key held down repeats as a release and a press at the same moment; the platform does
    // not always mark such a press as a repeat, so the release before it tells.
    return press.isAutoRepeat() || (press.timestamp() != 0 && lastRelease_.key == press.key() &&
                                    lastRelease_.timestamp == press.timestamp());
}

void TfmNetwork::startReading() {
    reportRead_ = false;
    tmReportRead->start();
}

void TfmNetwork::holdReport(bool held) {
    reportHeld_ = held;
    reportRead_ = false;
    tmReportRead->stop();
    // No button is the default while the report is held, so none looks as if Enter pressed
    // it; afterwards "Scaning" is again, as when the dialog was first shown.
    for (QPushButton* b : {btnOK, btnId, btnExit}) {
        b->setAutoDefault(!held);
        b->setDefault(false);
    }
    if (held)
        lblScan->setFocus(Qt::OtherFocusReason);
    else
        btnOK->setDefault(true);
}

int TfmNetwork::PortNumber(const QString& name) {
    int end = name.size();
    int start = end;
    while (start > 0 && name[start - 1].isDigit())
        --start;
    if (start == end) return -1;
    return name.mid(start, end - start).left(6).toInt();
}

std::vector<SerialPortInfo> TfmNetwork::SortPorts(const std::vector<SerialPortInfo>& ports) {
    std::vector<SerialPortInfo> sorted;
    for (const auto& p : ports) {
        sorted.push_back(p);
        // Move towards the front while its number is smaller than that of the item before.
        for (std::size_t i = sorted.size() - 1;
             i > 0 && PortNumber(sorted[i].name) < PortNumber(sorted[i - 1].name); --i)
            std::swap(sorted[i], sorted[i - 1]);
    }
    return sorted;
}

QString TfmNetwork::PortPath(const QString& name) const {
    for (const auto& p : ports_)
        if (p.name == name) return p.path;
    return {};
}

int TfmNetwork::stepCount() const {
    return cbCOM->count() + ExtraCount;
}

void TfmNetwork::setButtonsEnabled(bool enabled) {
    btnOK->setEnabled(enabled);
    btnId->setEnabled(enabled);
    btnExit->setEnabled(enabled);
}

void TfmNetwork::startWatchDog(int ms) {
    tmWatchDog->setInterval(Environment::get().scaleMs(ms));
    tmWatchDog->start();
}

void TfmNetwork::showStep(int step) {
    Step = step;
    lblDeviceID->setText(QString("%1/%2").arg(step).arg(stepCount()));
    pbScan->setMaximum(stepCount());
    pbScan->setValue(step);
}

void TfmNetwork::startComAttempt(int item) {
    const QString name = cbCOM->itemText(item);
    lblScan->setText(texts_.Translate("SID_SCAN") + name + " ......");
    owner_.SetComPortName(name);
    startWatchDog(ComWatchDogMs);
    tmRunComConnect->start();
}

void TfmNetwork::StartScan() {
    if (reportHeld_) holdReport(false);
    ExtraCount = 0;
    setButtonsEnabled(false);
    ScanDevices();
}

void TfmNetwork::ScanDevices() {
    cbCOM->clear();
    ports_ = SortPorts(Environment::get().serialPorts());
    for (const auto& p : ports_)
        cbCOM->addItem(p.name);
    if (cbCOM->count() > 0) cbCOM->setCurrentIndex(0);

    if (owner_.HasHidDevice()) {
        ExtraCount = 1;
        showStep(1);
        lblScan->setText(texts_.Translate("SID_SCAN_USB"));
        startWatchDog(UsbWatchDogMs);
        tmRunUsbConnect->start();
    } else if (owner_.GetDeviceIp() != 0) {
        owner_.ActivateClientSocket();
        ExtraCount = 1;
        showStep(1);
        lblScan->setText(texts_.Translate("SID_SCAN_NET"));
        startWatchDog(NetWatchDogMs);
        tmRunNetConnect->start();
    } else if (cbCOM->count() > 0) {
        showStep(1);
        startComAttempt(0);
    } else {
        showNoDevice();
        tmConnect->start();
    }
}

void TfmNetwork::showNoDevice() {
    pbScan->setValue(pbScan->maximum());
    QString outcome = texts_.Translate("SID_NO_DEVICE");
    // A processor the user may not open is listed all the same: say so, and why.
    const QString openError = owner_.GetHidOpenError();
    if (!openError.isEmpty()) outcome += "\n" + QString(CannotOpenUsb).arg(openError);
    lblScan->setText(outcome);
    lblDeviceID->clear();
}

void TfmNetwork::ConnectResult(std::uint8_t result) {
    LastResult = result;
    tmConnect->start();
}

void TfmNetwork::EndScan() {
    for (QTimer* t : {tmRunUsbConnect, tmRunNetConnect, tmRunComConnect, tmWatchDog, tmConnect})
        t->stop();
}

void TfmNetwork::LinkBroken(UnsettledChanges unsettled) {
    // A serial port that cannot be opened also says "Link Broken", but its scan goes on.
    if (WasConnected()) holdReport(true);
    LastResult = 0;
    unsettled_ = std::move(unsettled);
    tmLinkBroken->start();
    owner_.CloseProgressWindow();
}

void TfmNetwork::SetScanPosition(int position) {
    pbScan->setValue(position);
}

void TfmNetwork::tmWatchDogTimer() {
    tmWatchDog->stop();
    tmConnect->start();
}

void TfmNetwork::tmConnectTimer() {
    tmConnect->stop();
    if (LastResult == 1) {
        if (isVisible()) done(QDialog::Accepted);
        return;
    }
    owner_.CloseLink();
    if (Step >= stepCount()) {
        setButtonsEnabled(true);
        showNoDevice();
        return;
    }
    showStep(Step + 1);
    startComAttempt(Step - 1 - ExtraCount);
}

void TfmNetwork::tmLinkBrokenTimer() {
    tmLinkBroken->stop();
    setButtonsEnabled(true);
    QString text = texts_.Translate("SID_LINK_BROKEN");
    const QString changes = UnsettledChangesReport::text(unsettled_, texts_);
    if (!changes.isEmpty()) text += "\n" + changes;
    unsettled_ = {};
    lblScan->setText(text);
    lblDeviceID->clear();
    fitHeight();
    if (reportHeld_) startReading();
}

void TfmNetwork::fitHeight() {
    // The text's width is the dialog's inside its margins; past MaxTextHeight a scroll bar
    // takes its share of it.
    const QMargins margins = layout()->contentsMargins();
    const int width = DialogWidth - margins.left() - margins.right();
    int textHeight = lblScan->textHeight(width);
    if (textHeight > MaxTextHeight) {
        const int bar = lblScan->verticalScrollBar()->sizeHint().width();
        textHeight = std::min(lblScan->textHeight(width - bar), MaxTextHeight);
    }
    lblScan->setMinimumHeight(textHeight);
    setFixedSize(DialogWidth, std::max(DialogHeight, layout()->totalMinimumSize().height()));
    lblScan->verticalScrollBar()->setValue(0);
}

void TfmNetwork::btnOKClick() {
    owner_.RecheckHidDevice();
    StartScan();
}

void TfmNetwork::btnIdClick() {
    owner_.NetworkSetupClick();
}

void TfmNetwork::reject() {
    // A found processor's read goes on; it enables the Online/Offline button when done.
    if (LastResult == 1) {
        QDialog::reject();
        return;
    }
    // The close box and Escape end the scan as Demo does: no attempt goes on behind the
    // closed dialog, and the Online/Offline button works again.
    EndScan();
    owner_.CloseLink(); // whatever the attempt left open
    setButtonsEnabled(true);
    btnExitClick();
}

void TfmNetwork::btnExitClick() {
    owner_.EnableLinkButton();
    if (isVisible()) done(QDialog::Rejected);
}
