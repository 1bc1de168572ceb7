#pragma once
#include "dialogs/DialogShell.h"

class QListWidget;

// The traffic monitor: one line per frame written or received while it is visible. No menu
// or button of the program shows it. While it is shown it tells the main window so, and the
// link code makes lines only then (discovery replies excepted).
class TfmHidData : public DialogShell {
    Q_OBJECT
public:
    // Lines kept at most; beyond it the oldest are dropped, a tenth at a time, so a monitor
    // left open for days does not eat the machine's memory.
    static constexpr int DefaultLineLimit = 100000;

    explicit TfmHidData(QWidget* parent = nullptr);

    QListWidget* hbHidData;
    BitmapButton* bnClear;

    // Appends a traffic line and selects it, so the list shows the newest line.
    void AddLine(const QString& line);
    void bnClearClick();

    void SetLineLimit(int lines);
    int LineLimit() const { return lineLimit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int lineLimit_ = DefaultLineLimit;
};

extern TfmHidData* fmHidData;
