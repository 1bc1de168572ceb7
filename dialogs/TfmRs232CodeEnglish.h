#pragma once
#include "dialogs/Rs232HelpWindow.h"

// The RS-232 help window in English, shown by Help while the language is "English".
class TfmRs232CodeEnglish : public Rs232HelpWindow {
    Q_OBJECT
public:
    explicit TfmRs232CodeEnglish(QWidget* parent = nullptr);
};

extern TfmRs232CodeEnglish* fmRs232CodeEnglish;
