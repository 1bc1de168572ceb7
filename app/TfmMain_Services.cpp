// Services of the main window that the chains and the editors call: view refresh, the
// progress window, the information dialog, the level poll and the exit.
#include "app/MainCaptions.h"
#include "app/TfmMain.h"
#include "device/Constants.h"
#include "device/LUnitControl.h"
#include "device/McsCommands.h"
#include "dialogs/TfmAbout.h"
#include "dialogs/TfmExit.h"
#include "dialogs/TfmInformation.h"
#include "dialogs/TfmProcess.h"
#include "dialogs/TfmRs232Code.h"
#include "dialogs/TfmRs232CodeEnglish.h"
#include "platform/BitmapButton.h"
#include "platform/Environment.h"
#include "platform/LevelProgressBar.h"
#include "platform/TextCodec.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

void TfmMain::ShowPresetLabels() {
    label("lbPstNum")
        ->setText(MainCaptions::presetNumberText(Translate("SID_PRESET"), session_->CurrentPreset));
    const std::uint8_t* name = Model->GetPresetName();
    // The name is read as exactly 14 bytes from the model's buffer, so that buffer must hold at
    // least 14.
    label("lbPstName")->setText(TextCodec::nameFromBytes(std::span<const std::uint8_t>(name, 14)));
}

void TfmMain::ShowReadFinished() {
    EnableLinkButton();
    // The link button is released and then pressed, so it ends down even if it already was.
    button("rzbMenuLink")->setDown(false);
    button("rzbMenuLink")->setDown(true);
}

void TfmMain::FormClose() {
    // A value of 1 closes without asking. Otherwise the exit question is shown modeless, then
    // raised and activated.
    if (ExitConfirmed == 1 || !fmExit) return;
    fmExit->show();
    fmExit->raise();
    fmExit->activateWindow();
}

void TfmMain::ExitClick() {
    if (fmExit) Environment::get().runModal(*fmExit);
}

void TfmMain::AboutClick() {
    if (fmAbout) Environment::get().runModal(*fmAbout);
}

void TfmMain::Rs232CodeClick() {
    // Only the language English picks the English help; any other picks fmRs232Code. A missing
    // dialog is skipped.
    QDialog* help = Language == "English" ? static_cast<QDialog*>(fmRs232CodeEnglish) : fmRs232Code;
    if (help) Environment::get().runModal(*help);
}
