// The main window's ties to the other forms: the editors' language pass and the menu items
// and buttons that open dialogs.
#include "app/TfmMain.h"
#include "dialogs/TfmChNameList.h"
#include "dialogs/TfmCopy.h"
#include "dialogs/TfmLockSetup.h"
#include "dialogs/TfmNetworkSetup.h"
#include "dialogs/TfmTest.h"
#include "editors/dynamics/CompWindow.h"
#include "editors/dynamics/GateWindow.h"
#include "editors/dynamics/TfmLinkSel.h"
#include "editors/dynamics/TfmOutDelay.h"
#include "editors/eq/EqWindow.h"
#include "platform/BitmapButton.h"
#include "platform/Environment.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {
// Dialogs that were never created are null and skipped, so their menu items and buttons then do
// nothing.
void runModal(QDialog* dialog) {
    if (dialog) Environment::get().runModal(*dialog);
}
} // namespace

// Covers the gate, compressor, output delay and EQ editors, 17 windows in all.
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

void TfmMain::NetworkSetupClick() {
    if (!fmNetworkSetup) return;
    TfmNetworkSetup& d = *fmNetworkSetup;
    // The unit counts as connected when the link button's caption reads the translated SID_ONLINE,
    // which ShowOnlineState sets. While connected the IP settings are locked, and the address and
    // id boxes are editable only with the manual setting chosen.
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
// The menu item and the toolbar button open the same link dialog, as the two copy handlers open
// the same copy dialog.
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
