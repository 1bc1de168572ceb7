#include "dialogs/TfmNetworkSetup.h"

#include "app/TfmMain.h"
#include "platform/BitmapButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>

TfmNetworkSetup* fmNetworkSetup = nullptr;

namespace {
constexpr int FormWidth = 300;  // px, client area
constexpr int FormHeight = 190; // px
constexpr int BoxDigits = 3;

constexpr ControlCaption Captions[] = {
    {"gbIpSetting", "SID_IP_ADDRESS"},   {"rbManualSetting", "SID_MANU_NETWORK"},
    {"rbAutoSetting", "SID_AUTO_NETWORK"}, {"gbIdSetting", "SID_INPUT_ID"},
    {"lbMessage", "SID_NUMBER"},         {"bnSet", "SID_SET"},
    {"bnExit", "SID_EXIT"},
};

QLineEdit* numberBox(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    e->setMaxLength(BoxDigits);
    e->setAlignment(Qt::AlignCenter);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), e));
    return e;
}
} // namespace

TfmNetworkSetup::TfmNetworkSetup(QWidget* parent)
    : DialogShell("fmNetworkSetup", QSize(FormWidth, FormHeight), "SID_SET_NETWORK", Captions, parent) {
    gbIpSetting = new QGroupBox(this);
    gbIpSetting->setObjectName("gbIpSetting");
    gbIpSetting->setGeometry(16, 14, FormWidth - 32, 70);
    const char* names[] = {"edIp1", "edIp2", "edIp3", "edIp4"};
    const char* defaults[] = {"192", "168", "1", "101"};
    QLineEdit** boxes[] = {&edIp1, &edIp2, &edIp3, &edIp4};
    for (int i = 0; i < 4; ++i)
        *boxes[i] = numberBox(gbIpSetting, names[i], defaults[i], QRect(18 + i * 60, 30, 46, 24));

    rbManualSetting = new QRadioButton(this);
    rbManualSetting->setObjectName("rbManualSetting");
    rbManualSetting->setChecked(true);
    rbManualSetting->hide();
    rbAutoSetting = new QRadioButton(this);
    rbAutoSetting->setObjectName("rbAutoSetting");
    rbAutoSetting->hide();
    connect(rbManualSetting, &QRadioButton::clicked, this, &TfmNetworkSetup::rbManualSettingClick);
    connect(rbAutoSetting, &QRadioButton::clicked, this, &TfmNetworkSetup::rbAutoSettingClick);

    // The ID box is kept but not shown; the scan dialog's ID button opens this dialog.
    gbIdSetting = new QGroupBox(this);
    gbIdSetting->setObjectName("gbIdSetting");
    gbIdSetting->setGeometry(16, 90, FormWidth - 32, 44);
    lbMessage = new QLabel(gbIdSetting);
    lbMessage->setObjectName("lbMessage");
    lbMessage->setGeometry(10, 16, 100, 20);
    edId = numberBox(gbIdSetting, "edId", "1", QRect(120, 14, 46, 24));
    gbIdSetting->hide();

    bnSet = addButton("bnSet", QRect(40, FormHeight - 46, 90, 30), &TfmNetworkSetup::bnSetClick);
    bnExit = addButton("bnExit", QRect(FormWidth - 130, FormHeight - 46, 90, 30), &TfmNetworkSetup::bnExitClick);
}

void TfmNetworkSetup::SetBoxEditable(QLineEdit* box, bool editable) {
    box->setEnabled(editable);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, editable ? EditableColour : LockedColour);
    box->setPalette(pal);
}

void TfmNetworkSetup::FormShow() {
    DialogShell::FormShow();
    ShowCurrentIp();
}

void TfmNetworkSetup::ShowCurrentIp() {
    if (!fmMain) return;
    const std::uint32_t ip = fmMain->DeviceIp;
    QLineEdit* boxes[] = {edIp1, edIp2, edIp3, edIp4};
    for (int i = 0; i < 4; ++i) boxes[i]->setText(QString::number((ip >> (8 * i)) & 0xFF));
}

// Applying the typed address and ID arrives with the ID/IP work; Set closes for now.
void TfmNetworkSetup::bnSetClick() { accept(); }

void TfmNetworkSetup::bnExitClick() {
    if (fmMain) edId->setText(QString::number(fmMain->DeviceId));
    reject();
}

void TfmNetworkSetup::rbManualSettingClick() {
    for (QLineEdit* box : {edIp1, edIp2, edIp3, edIp4}) SetBoxEditable(box, true);
}

void TfmNetworkSetup::rbAutoSettingClick() {
    for (QLineEdit* box : {edIp1, edIp2, edIp3, edIp4}) SetBoxEditable(box, false);
}
