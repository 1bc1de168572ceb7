#pragma once
#include "dialogs/DialogShell.h"

#include <QColor>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// The ID/IP dialog: the processor's IPv4 address in four boxes and its device ID.
class TfmNetworkSetup : public DialogShell {
    Q_OBJECT
public:
    explicit TfmNetworkSetup(QWidget* parent = nullptr);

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

    void FormShow() override;
    // The four octets of the main window's device address into the boxes.
    void ShowCurrentIp();
    void bnSetClick();
    void bnExitClick();
    void rbManualSettingClick();
    void rbAutoSettingClick();
};

extern TfmNetworkSetup* fmNetworkSetup;
