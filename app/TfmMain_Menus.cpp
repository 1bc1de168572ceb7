// The menu items and buttons that open a dialog, and the close box that asks first.
#include "app/TfmMain.h"
#include "dialogs/TfmAbout.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmLockSetup.h"
#include "dialogs/TfmNetworkSetup.h"
#include "dialogs/TfmRecallPreset.h"
#include "dialogs/TfmRs232Code.h"
#include "dialogs/TfmRs232CodeEnglish.h"
#include "dialogs/TfmStorePreset.h"
#include "dialogs/TfmTest.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "platform/BitmapButton.h"
#include "platform/Environment.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
void runModal(QDialog* dialog) {
    if (dialog) Environment::get().runModal(*dialog);
}
} // namespace

// Closing the window asks first: until ExitConfirmed is 1, the exit question is shown without a
// modal run, then raised and focused. While it shows, a link-end report waits for its Cancel
// (ExitQuestionCancelled).
void TfmMain::FormClose() {
    if (ExitConfirmed == 1 || !fmExit) return;
    fmExit->show();
    fmExit->raise();
    fmExit->activateWindow();
}

void TfmMain::ExitClick() {
    runModal(fmExit);
}

void TfmMain::AboutClick() {
    runModal(fmAbout);
}

void TfmMain::Rs232CodeClick() {
    // Only the exact value "English" picks the English code table; any other language gets
    // fmRs232Code. The cast gives both branches of the choice one type.
    runModal(Language == "English" ? static_cast<QDialog*>(fmRs232CodeEnglish) : fmRs232Code);
}

void TfmMain::NetworkSetupClick() {
    if (!fmNetworkSetup) return;
    TfmNetworkSetup& d = *fmNetworkSetup;
    // The caption test ties this dialog's locking to the text that ShowOnlineState and CloseLink
    // put on the link button.
    const bool connected = button("rzbMenuLink")->caption() == Translate("SID_ONLINE");
    d.gbIpSetting->setEnabled(!connected);
    d.rbManualSetting->setEnabled(!connected);
    d.rbAutoSetting->setEnabled(!connected);
    const bool editable = !d.rbAutoSetting->isChecked() && !connected;
    for (QLineEdit* box : {d.edIp1, d.edIp2, d.edIp3, d.edIp4, d.edId})
        TfmNetworkSetup::SetBoxEditable(box, editable);
    runModal(fmNetworkSetup);
}

void TfmMain::ChNameListClick() {
    runModal(fmChNameList);
}

void TfmMain::TestToneClick() {
    runModal(fmTest);
}

void TfmMain::LockClick() {
    runModal(fmLockSetup);
}

void TfmMain::LinkClick() {
    runModal(fmLinkSel);
}

void TfmMain::CopyClick() {
    runModal(fmCopy);
}

void TfmMain::rzbLinkClick() {
    runModal(fmLinkSel);
}

void TfmMain::rzbCopyClick() {
    runModal(fmCopy);
}

// Store and Recall need the processor: offline they say so before the list opens, so that no
// name is typed for a store that cannot happen.
void TfmMain::rzbStoreClick() {
    // A missing dialog is checked before mustConnectFirst, so in that case nothing is said. The
    // heading is set on each click before the dialog opens.
    if (!fmStorePreset || mustConnectFirst()) return;
    fmStorePreset->lPresetSelect->setText("Store Preset");
    runModal(fmStorePreset);
}

void TfmMain::rzbRecallClick() {
    if (!fmRecallPreset || mustConnectFirst()) return;
    fmRecallPreset->lPresetSelect->setText("Recall Preset");
    runModal(fmRecallPreset);
}
