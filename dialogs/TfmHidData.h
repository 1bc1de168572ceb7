#pragma once
#include "dialogs/DialogShell.h"
#include "services/DialogServices.h"

#include <QString>

#include <vector>

class TrafficLineModel;
class TrafficLineView;

// The traffic monitor: one line per frame written or received while it is visible. No menu
// or button of the program shows it. While it is shown it tells the main window so, and the
// link code makes lines only then (discovery replies excepted).
//
// A connect read makes hundreds of lines in a moment, so lines are gathered and added once
// per turn of the event loop: one insertion into a list of uniform rows (whose cost does
// not grow with the rows it holds), one selection of the newest line.
class TfmHidData : public DialogShell {
    Q_OBJECT
public:
    // Lines kept at most; beyond it the oldest are dropped, a tenth at a time, so a monitor
    // left open for days does not eat the machine's memory.
    static constexpr int DefaultLineLimit = 100000;

    explicit TfmHidData(DialogServices& services, QWidget* parent = nullptr);
    ~TfmHidData() override;

    TrafficLineView* hbHidData;
    BitmapButton* bnClear;

    // Appends a traffic line; at the next turn of the event loop it is in the list and
    // selected, so the list shows the newest line.
    void AddLine(const QString& line);
    void bnClearClick();

    void SetLineLimit(int lines);
    int LineLimit() const { return lineLimit_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addPendingLines();

    TrafficLineModel* lines_;
    std::vector<QString> pending_; // added since the last turn of the event loop
    bool addPosted_ = false;
    int lineLimit_ = DefaultLineLimit;

    DialogServices& services_;
};

extern TfmHidData* fmHidData;
