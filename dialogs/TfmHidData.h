#pragma once
#include "dialogs/DialogShell.h"

class QListWidget;

// The traffic monitor: one line per frame written or received while it is visible. No menu
// or button of the program shows it.
class TfmHidData : public DialogShell {
    Q_OBJECT
public:
    explicit TfmHidData(QWidget* parent = nullptr);

    QListWidget* hbHidData;
    BitmapButton* bnClear;

    // Appends a traffic line and selects it.
    void AddLine(const QString& line);
    void bnClearClick();
};

extern TfmHidData* fmHidData;
