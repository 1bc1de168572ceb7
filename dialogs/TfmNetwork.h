#pragma once
#include "device/UnsettledChanges.h"
#include "platform/Environment.h"
#include "platform/MessageText.h"
#include "services/DialogServices.h"
#include "services/ScanOwner.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The scan dialog: tries USB (when a processor's HID device is held), else Ethernet (when a
// device address is set), then every serial port in order of port number, one attempt at
// a time, each ended by the handshake's result or a watchdog.
class TfmNetwork : public QDialog {
    Q_OBJECT
public:
    explicit TfmNetwork(ScanOwner& owner, const Translator& texts, QWidget* parent = nullptr);

    // How long one attempt may take before the scan moves on, by link (ms, before the
    // environment's timer scale), and the delay of an attempt's start and of its judgement.
    static constexpr int UsbWatchDogMs = 6000;
    static constexpr int NetWatchDogMs = 2000;
    static constexpr int ComWatchDogMs = 10000;
    static constexpr int RunDelayMs = 100;
    // How long a report is on screen before Escape, pressed then, closes it as the dialog's
    // cancel (ms): a key typed as it appears was meant for the window behind it.
    static constexpr int ReportReadMs = 1000;

    std::uint8_t LastResult = 0; // 1 connected, 0 failed
    int Step = 0;                // current step 1..N
    int ExtraCount = 0;          // 1 when the scan starts with USB or Ethernet

    void StartScan();
    void ScanDevices();
    void ConnectResult(std::uint8_t result);
    // Ends the running scan: no attempt starts, none is judged, the label stays.
    void EndScan();
    // Shows "Link Broken" shortly, followed by the changes the link ended with: its frames'
    // and the operations left unfinished, its unsettled changes (see UnsettledChangesReport). The
    // end of a link that had connected is a report the user must see: from here until a scan
    // starts, the report holds the focus and only a button's own click or key acts (see
    // keyPressEvent).
    void LinkBroken(UnsettledChanges unsettled = {});
    bool WasConnected() const { return LastResult != 0; }
    void SetScanPosition(int position);
    void ApplyLanguage();

    // Orders port names by their number, stable for equal numbers.
    static std::vector<SerialPortInfo> SortPorts(const std::vector<SerialPortInfo>& ports);
    // The number a port name carries: its trailing digits ("ttyUSB12" -> 12), -1 without one.
    static int PortNumber(const QString& name);

    QComboBox* cbCOM = nullptr;
    QProgressBar* pbScan = nullptr;
    MessageText* lblScan = nullptr; // a long report scrolls
    QLabel* lblDeviceID = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnId = nullptr;
    QPushButton* btnExit = nullptr;
    QTimer* tmRunUsbConnect = nullptr;
    QTimer* tmRunNetConnect = nullptr;
    QTimer* tmRunComConnect = nullptr;
    QTimer* tmWatchDog = nullptr;
    QTimer* tmConnect = nullptr;
    QTimer* tmLinkBroken = nullptr;
    QTimer* tmReportRead = nullptr; // runs from when a held report shows until it has been read

    // The serial port path of a listed name, empty when unknown.
    QString PortPath(const QString& name) const;

    void btnOKClick();
    void btnIdClick();
    void btnExitClick();
    void tmConnectTimer();
    void tmWatchDogTimer();
    void tmLinkBrokenTimer();
    // The close box and Escape: end a running scan, then leave as Demo does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    // While a report is held, Return and Enter press only the button the user moved to (with
    // Tab), never a default button. Escape is the dialog's cancel only once the report has been
    // on screen for ReportReadMs, and only pressed then: typed as the report appears, or held
    // down from before (its repeats), it was meant for the window behind it.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int stepCount() const;
    void setButtonsEnabled(bool enabled);
    void showStep(int step);
    // The scan is over without a processor.
    void showNoDevice();
    void startComAttempt(int item);
    void startWatchDog(int ms);
    // The dialog's height: its own, or what the scan text needs at the dialog's width, up to
    // a height that keeps the buttons on the screen; a longer text scrolls.
    void fitHeight();
    // Holds the report on screen (the focus on its text, no default button) or lets it go.
    void holdReport(bool held);
    // The held report is on screen from now: Escape waits ReportReadMs again.
    void startReading();
    // Whether a key press is a repeat of a key held down.
    bool isRepeat(const QKeyEvent& press) const;

    std::vector<SerialPortInfo> ports_;
    UnsettledChanges unsettled_; // what the link that broke ended with
    bool reportHeld_ = false;    // a connected link's end is reported; cleared when a scan starts
    bool reportRead_ = false;    // the held report has been on screen for ReportReadMs
    struct KeyRelease {
        int key = 0;
        quint64 timestamp = 0; // the platform's time of the event
    } lastRelease_;            // the last key released in the dialog

    ScanOwner& owner_;
    const Translator& texts_;
};

extern TfmNetwork* fmNetwork;
