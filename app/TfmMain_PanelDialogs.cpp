// The main window's side of the panel lock and of the test signal: the password prompt
// while connecting to a locked processor, and the indicator of the generator in use.
#include "app/TfmMain.h"
#include "device/LUnitControl.h"
#include "dialogs/TestSignal.h"
#include "dialogs/TfmLockPassWord.h"
#include "platform/Environment.h"

#include <QLabel>

void TfmMain::ShowUnlockPrompt() {
    session_->UnlockPromptShown();
    if (fmLockPassWord) Environment::get().runModal(*fmLockPassWord);
}

void TfmMain::ShowTestSignal() {
    const auto indicator = TestSignal::indicatorFor(Model->GetTestMode(), Model->GetSineIndex());
    if (!indicator) return;
    auto* text = findChild<QLabel*>("lbInSource");
    auto* lamp = findChild<QWidget*>("ledInSource");
    if (text) {
        text->setText(indicator->text);
        text->setVisible(indicator->visible);
    }
    if (lamp) lamp->setVisible(indicator->visible);
}
