/*
 * Builds the preset name dialog and carries out a store or a recall when OK is pressed. A list
 * fills it with SetNameText, SetSlot and SetStoreMode, then calls ShowAbove. FormActivate runs on
 * every activation and at the end of ShowAbove; it enables the name box only in store mode
 * (StoreMode 1). btnOKClick hides and ends the list and hides this dialog before it calls the
 * services. After a store it updates the name in both lists. Cancel, and Esc through reject, close
 * this dialog, and in recall mode they also end the recall list.
 */
#include "dialogs/TfmStoreName.h"

#include "dialogs/DialogKeys.h"
#include "dialogs/NameBox.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmStorePreset.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/TextCodec.h"

#include <QEvent>
#include <QLabel>

TfmStoreName* fmStoreName = nullptr;

namespace {
constexpr int FormWidth = 260;  // px, client area
constexpr int FormHeight = 130; // px
} // namespace

TfmStoreName::TfmStoreName(DialogServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(services) {
    setObjectName("fmStoreName");
    DialogKeys::attach(*this);
    setFixedSize(FormWidth, FormHeight);

    lTitle = new QLabel(this);
    lTitle->setObjectName("lTitle");
    lTitle->setGeometry(16, 14, 60, 22);

    lblPresetName = new QLabel(this);
    lblPresetName->setObjectName("lblPresetName");
    lblPresetName->setGeometry(76, 14, 60, 22);

    edName = new EditBox(this);
    edName->setObjectName("edName");
    edName->setGeometry(16, 42, FormWidth - 32, 24);
    NameBox::limit(*edName, TextCodec::PresetNameSize, services_);
    // Return or Enter in the name box presses OK.
    connect(edName, &EditBox::keyDown, this,
            [this](int key, Qt::KeyboardModifiers) { edNameKeyDown(key); });

    btnOK = new BitmapButton(this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(30, 84, 90, 30);
    connect(btnOK, &BitmapButton::clicked, this, &TfmStoreName::btnOKClick);

    bnCancel = new BitmapButton(this);
    bnCancel->setObjectName("bnCancel");
    bnCancel->setGeometry(140, 84, 90, 30);
    connect(bnCancel, &BitmapButton::clicked, this, &TfmStoreName::bnCancelClick);
}

// Only trailing spaces and carriage returns are chopped, one at a time: "Live \r" becomes "Live".
// Blanks inside the name stay.
void TfmStoreName::SetNameText(const QString& name) {
    QString text = name;
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\r'))
        text.chop(1);
    edName->setText(text);
}

void TfmStoreName::ShowAbove(QDialog* list) {
    // Reparents only when the list differs from the current parent, then centres the dialog over
    // the list. For example, a list centred at (400, 300) and this 260x130 rect centred at (130,
    // 65) put the top-left corner at (270, 235).
    if (list && parentWidget() != list) {
        // Reparenting hides the window; it is shown again below.
        setParent(list, windowFlags());
        move(list->geometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
    // Called directly because a window that is already active gets no new activation change.
    FormActivate(); // also when the window was already active
}

void TfmStoreName::FormShow() {
    setWindowTitle(services_.Translate("SID_PST_NAME"));
    lblPresetName->setText(services_.Translate("SID_PST_NAME"));
    btnOK->setCaption(services_.Translate("SID_EXIT_OK"));
    bnCancel->setCaption(services_.Translate("SID_EXIT_CANCEL"));
}

void TfmStoreName::FormActivate() {
    if (StoreMode == 1) {
        edName->setEnabled(true);
        edName->setFocus();
        edName->selectAll();
    } else {
        edName->setEnabled(false);
    }
}

void TfmStoreName::edNameKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) btnOK->click();
}

// The box is rewritten with the text that will be stored, so the user sees the cut, padded name.
void TfmStoreName::btnOKClick() {
    // 14 bytes of GBK text, cut at a character boundary and blank-padded.
    const auto bytes = TextCodec::presetNameBytes(edName->text());
    const std::string name(bytes.begin(), bytes.end());
    edName->setText(TextCodec::AnsiToWide(name));
    const bool online = services_.IsOnline();
    const int slot = Slot;
    if (StoreMode == 1) {
        if (online && fmStorePreset) fmStorePreset->hide();
        hide();
        // done(0) ends the list's modal run after both windows are hidden.
        if (fmStorePreset) fmStorePreset->done(0);
        services_.StorePreset(slot, bytes.data());
        // The lists are the editor's record of the names, online or not.
        if (fmRecallPreset) fmRecallPreset->SetPresetName(slot + 1, name);
        if (fmStorePreset) fmStorePreset->SetPresetName(slot, name);
        return;
    }
    if (online && fmRecallPreset) fmRecallPreset->hide();
    hide();
    if (fmRecallPreset) fmRecallPreset->done(0);
    services_.RecallPreset(slot);
}

void TfmStoreName::bnCancelClick() {
    // The base class is called directly: calling the overridden reject here would call this method
    // again.
    QDialog::reject();
    // The store list stays open so that another row can be picked.
    if (StoreMode == 0 && fmRecallPreset) fmRecallPreset->done(0);
}

void TfmStoreName::reject() {
    bnCancelClick();
}

void TfmStoreName::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void TfmStoreName::changeEvent(QEvent* event) {
    // Store mode's focus and selection are set again each time the dialog becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
    QDialog::changeEvent(event);
}
