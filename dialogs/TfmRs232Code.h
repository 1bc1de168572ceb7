#pragma once
#include "dialogs/Rs232HelpWindow.h"

// The RS-232 help window in Chinese, shown by Help for any language but English.
class TfmRs232Code : public Rs232HelpWindow {
    Q_OBJECT
public:
    explicit TfmRs232Code(QWidget* parent = nullptr);
};

extern TfmRs232Code* fmRs232Code;
