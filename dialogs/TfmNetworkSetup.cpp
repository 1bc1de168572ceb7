/*
 * Builds and runs the ID/IP dialog: four three-digit boxes hold the device's IPv4 octets, a hidden
 * group holds its device ID, and Set writes both through the dialog services. Focus and left mouse
 * presses on the five boxes reach eventFilter, which selects the whole text. EditCommitFilter
 * reports Enter or leaving a box, and the clamp methods then check the text with NetworkSetupRules
 * against the value in effect. When FormShow runs it refills every box from the services, so typed
 * values that Set never applied are replaced. The radio buttons are created hidden, with manual
 * checked, so Set applies the typed address.
 */
#include "dialogs/TfmNetworkSetup.h"

#include "device/Ipv4Text.h"
#include "dialogs/NetworkSetupRules.h"
#include "dialogs/TfmInformation.h"
#include "platform/BitmapButton.h"
#include "platform/EditCommitFilter.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QRegularExpressionValidator>

TfmNetworkSetup* fmNetworkSetup = nullptr;

namespace {
constexpr int FormWidth = 300;  // px, client area
constexpr int FormHeight = 190; // px
// The most digits a box takes: enough for any octet up to 255.
constexpr int BoxDigits = 3;

// Each pair ties a control's object name to a text ID; the names match those given to the controls
// with setObjectName below.
constexpr ControlCaption Captions[] = {
    {"gbIpSetting", "SID_IP_ADDRESS"},
    {"rbManualSetting", "SID_MANU_NETWORK"},
    {"rbAutoSetting", "SID_AUTO_NETWORK"},
    {"gbIdSetting", "SID_INPUT_ID"},
    {"lbMessage", "SID_NUMBER"},
    {"bnSet", "SID_SET"},
    {"bnExit", "SID_EXIT"},
};

// A centred box of at most three characters. The validator accepts only digits, and it also
// accepts an empty text (0 to 3 digits), so the user can clear a box; the clamp deals with that
// when the box is committed. The validator is parented to the box, so it is deleted with it.
QLineEdit* numberBox(QWidget* parent, const char* name, const QString& text,
                     const QRect& geometry) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    e->setMaxLength(BoxDigits);
    e->setAlignment(Qt::AlignCenter);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), e));
    return e;
}
} // namespace

TfmNetworkSetup::TfmNetworkSetup(DialogServices& services, QWidget* parent)
    : DialogShell("fmNetworkSetup", QSize(FormWidth, FormHeight), "SID_SET_NETWORK", Captions,
                  services, parent),
      services_(services) {
    gbIpSetting = new QGroupBox(this);
    gbIpSetting->setObjectName("gbIpSetting");
    gbIpSetting->setGeometry(16, 14, FormWidth - 32, 70);
    const char* names[] = {"edIp1", "edIp2", "edIp3", "edIp4"};
    // Shown only until FormShow fills the boxes from the device address in effect.
    const char* defaults[] = {"192", "168", "1", "101"};
    QLineEdit** boxes[] = {&edIp1, &edIp2, &edIp3, &edIp4};
    // Boxes sit 60 px apart: box 0 starts at x 18 and box 3 at x 198, ending at 244 inside the 268
    // px group.
    for (int i = 0; i < 4; ++i)
        *boxes[i] = numberBox(gbIpSetting, names[i], defaults[i], QRect(18 + i * 60, 30, 46, 24));

    // Both radios stay hidden; manual is checked so the address boxes stay editable and Set
    // applies them.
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
    bnExit = addButton("bnExit", QRect(FormWidth - 130, FormHeight - 46, 90, 30),
                       &TfmNetworkSetup::bnExitClick);

    using Reason = EditCommitFilter::Reason;
    // Every address box shares one pair of handlers. The lambda captures its own box so the
    // handlers know which octet to clamp. Enter clamps and always selects; leaving the box selects
    // only if the clamp changed the text.
    for (QLineEdit* box : {edIp1, edIp2, edIp3, edIp4}) {
        box->installEventFilter(this);
        EditCommitFilter::install(box, [this, box](Reason r) {
            if (r == Reason::Enter)
                edIp1KeyPress(box);
            else
                edIp1Exit(box);
        });
    }
    edId->installEventFilter(this);
    EditCommitFilter::install(edId, [this](Reason r) {
        if (r == Reason::Enter)
            edIdKeyPress();
        else
            edIdExit();
    });
}

// Handles only the five boxes; every other object and event goes on to DialogShell.
bool TfmNetworkSetup::eventFilter(QObject* watched, QEvent* event) {
    const bool isId = watched == edId;
    const int ip = ipBoxIndex(watched);
    if (!isId && ip < 0) return DialogShell::eventFilter(watched, event);
    // Here watched is one of the five line edits, matched above.
    auto* box = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn) {
        // The focus event is not consumed, so the box still takes the focus after its text is
        // selected.
        isId ? edIdEnter() : edIp1Enter(box);
    } else if (event->type() == QEvent::MouseButtonPress &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && box->isEnabled()) {
        // Taken here: the box's own press handling would put the cursor where the mouse is
        // and drop the selection.
        box->setFocus(Qt::MouseFocusReason);
        isId ? edIdMouseDown() : edIp1MouseDown(box);
        // Consuming the press keeps the box from moving the cursor. A press on a disabled box is
        // not taken here and passes on.
        return true;
    }
    return DialogShell::eventFilter(watched, event);
}

// Compares the pointer with each box in order, so edIp1 is 0 and edIp4 is 3.
int TfmNetworkSetup::ipBoxIndex(const QObject* box) const {
    const QObject* boxes[] = {edIp1, edIp2, edIp3, edIp4};
    for (int i = 0; i < 4; ++i)
        if (box == boxes[i]) return i;
    return -1;
}

// Sets the palette's Base colour, white when editable and silver when locked, along with the
// enabled state.
void TfmNetworkSetup::SetBoxEditable(QLineEdit* box, bool editable) {
    box->setEnabled(editable);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, editable ? EditableColour : LockedColour);
    box->setPalette(pal);
}

void TfmNetworkSetup::FormShow() {
    DialogShell::FormShow();
    ShowCurrentIp();
    // The ID box shows the ID in effect, so an ID typed earlier and never applied is gone.
    edId->setText(QString::number(services_.GetDeviceId()));
}

void TfmNetworkSetup::ShowCurrentIp() {
    // Each box gets octet i of the address as NetworkSetupRules::octetOf numbers them.
    const std::uint32_t ip = services_.GetDeviceIp();
    QLineEdit* boxes[] = {edIp1, edIp2, edIp3, edIp4};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setText(QString::number(NetworkSetupRules::octetOf(ip, i)));
}

QString TfmNetworkSetup::DeviceIpText() const {
    return Ipv4Text::dotted(services_.GetDeviceIp());
}

void TfmNetworkSetup::bnSetClick() {
    // The ID group is hidden but never disabled, so this always runs.
    if (gbIdSetting->isEnabled()) {
        // typedId returns an ID for valid text and nothing otherwise. On a refusal the message
        // appears only if fmInformation exists, but the box is reset to the current ID either way.
        if (const std::optional<int> id = NetworkSetupRules::typedId(edId->text())) {
            services_.SetDeviceId(*id);
        } else {
            if (fmInformation)
                fmInformation->showMessage(
                    ControlCaptions::textOf(services_, "SID_ID_NUMBER_ERROR"), this);
            edId->setText(QString::number(services_.GetDeviceId()));
        }
        // A refused ID still lets the typed address through.
        if (rbManualSetting->isChecked()) {
            const std::array<QString, 4> boxes = {edIp1->text(), edIp2->text(), edIp3->text(),
                                                  edIp4->text()};
            // The address in effect goes to typedAddress together with the four typed texts.
            services_.SetDeviceIp(NetworkSetupRules::typedAddress(boxes, services_.GetDeviceIp()));
        }
    }
    // The dialog closes whether or not the ID was accepted.
    accept();
}

void TfmNetworkSetup::bnExitClick() {
    reject();
}

void TfmNetworkSetup::reject() {
    // Only the ID box is reset here; the address boxes are refilled the next time FormShow runs.
    edId->setText(QString::number(services_.GetDeviceId()));
    DialogShell::reject();
}

// Unlocks all four address boxes; rbAutoSettingClick below locks them in silver.
void TfmNetworkSetup::rbManualSettingClick() {
    for (QLineEdit* box : {edIp1, edIp2, edIp3, edIp4})
        SetBoxEditable(box, true);
}

void TfmNetworkSetup::rbAutoSettingClick() {
    for (QLineEdit* box : {edIp1, edIp2, edIp3, edIp4})
        SetBoxEditable(box, false);
}

// Entering a box and pressing the mouse in it both select its whole text.
void TfmNetworkSetup::edIp1Enter(QLineEdit* box) {
    box->selectAll();
}
void TfmNetworkSetup::edIp1MouseDown(QLineEdit* box) {
    box->selectAll();
}
void TfmNetworkSetup::edIp1Exit(QLineEdit* box) {
    clampIpBox(box, false);
}
void TfmNetworkSetup::edIp1KeyPress(QLineEdit* box) {
    clampIpBox(box, true);
}
void TfmNetworkSetup::edIdEnter() {
    edId->selectAll();
}
void TfmNetworkSetup::edIdMouseDown() {
    edId->selectAll();
}
void TfmNetworkSetup::edIdExit() {
    clampIdBox(false);
}
void TfmNetworkSetup::edIdKeyPress() {
    clampIdBox(true);
}

// A box that is not one of the four does nothing. Otherwise the rules compare the text with this
// box's octet of the address in effect. The box is rewritten only when the rules return a
// different text, and it is selected when the text changed or when the commit came from Enter.
void TfmNetworkSetup::clampIpBox(QLineEdit* box, bool selectAlways) {
    const int index = ipBoxIndex(box);
    if (index < 0) return;
    const int current = NetworkSetupRules::octetOf(services_.GetDeviceIp(), index);
    const QString text = NetworkSetupRules::clampOctetText(box->text(), current);
    const bool changed = text != box->text();
    if (changed) box->setText(text);
    if (changed || selectAlways) box->selectAll();
}

// Works as clampIpBox does, but checks the text against the device ID in effect.
void TfmNetworkSetup::clampIdBox(bool selectAlways) {
    const QString text = NetworkSetupRules::clampIdText(edId->text(), services_.GetDeviceId());
    const bool changed = text != edId->text();
    if (changed) edId->setText(text);
    if (changed || selectAlways) edId->selectAll();
}
