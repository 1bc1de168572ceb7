#pragma once
#include "dialogs/DialogShell.h"
#include "services/DialogServices.h"

#include <QColor>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The ID/IP dialog: the processor's IPv4 address in four boxes and its device ID.
class TfmNetworkSetup : public DialogShell {
    Q_OBJECT
public:
    explicit TfmNetworkSetup(DialogServices& services, QWidget* parent = nullptr);

    QGroupBox* gbIpSetting;
    QLineEdit* edIp1;
    QLineEdit* edIp2;
    QLineEdit* edIp3;
    QLineEdit* edIp4;
    QRadioButton* rbManualSetting;
    QRadioButton* rbAutoSetting;
    QGroupBox* gbIdSetting;
    QLabel* lbMessage;
    QLineEdit* edId;
    BitmapButton* bnSet;
    BitmapButton* bnExit;

    // The colours of an editable and of a locked box.
    static inline const QColor EditableColour{255, 255, 255};
    static inline const QColor LockedColour{192, 192, 192};

    // Enables a box with the window colour, or disables it in silver.
    static void SetBoxEditable(QLineEdit* box, bool editable);

    // Captions; the boxes show the device address and ID in effect.
    void FormShow() override;
    // The four octets of the main window's device address into the boxes.
    void ShowCurrentIp();
    // The main window's device address, dotted ("%d.%d.%d.%d").
    QString DeviceIpText() const;
    // Applies the typed ID (1..250, else "ID Setting Error" and the current ID back in its
    // box) and, with the manual setting, the typed address; then closes.
    void bnSetClick();
    void bnExitClick();
    // Exit and the title bar's close: the current ID back in its box, then closes.
    void reject() override;
    void rbManualSettingClick();
    void rbAutoSettingClick();

    // Box handlers. The address boxes share theirs: box is the one the event came from.
    // Entering a box or pressing the mouse in it selects its whole text; leaving it or
    // pressing Enter clamps the value (leaving selects the text only when it changed).
    void edIp1Enter(QLineEdit* box);
    void edIp1MouseDown(QLineEdit* box);
    void edIp1Exit(QLineEdit* box);
    void edIp1KeyPress(QLineEdit* box);
    void edIdEnter();
    void edIdMouseDown();
    void edIdExit();
    void edIdKeyPress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Which address box (0..3) box is; -1 for any other.
    int ipBoxIndex(const QObject* box) const;
    void clampIpBox(QLineEdit* box, bool selectAlways);
    void clampIdBox(bool selectAlways);

    DialogServices& services_;
};

extern TfmNetworkSetup* fmNetworkSetup;
