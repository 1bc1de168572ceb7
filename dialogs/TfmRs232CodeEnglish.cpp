/*
 * Builds the English RS-232 help window, giving it its own object name and title.
 */
#include "dialogs/TfmRs232CodeEnglish.h"

TfmRs232CodeEnglish* fmRs232CodeEnglish = nullptr;

TfmRs232CodeEnglish::TfmRs232CodeEnglish(QWidget* parent)
    : Rs232HelpWindow(Rs232CodeTable::Language::English, "fmRs232CodeEnglish",
                      "RS232 Protocal Code", parent) {}
