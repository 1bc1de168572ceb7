#pragma once
#include "services/DialogServices.h"
#include <QDialog>

class LevelProgressBar;
class QLabel;

// The progress window of long exchanges with the processor. The main window sets the status
// text, the bar's maximum and position, shows the window and closes or hides it; the window
// only captions itself. It asks for no close box; Esc and the window manager's close (the
// close box a window manager may draw all the same, Alt+F4) do nothing: only its chain ends
// it. It is modal however it is shown, so no edit reaches the model while the chain runs, a
// read loading it above all.
class TfmProcess : public QDialog {
    Q_OBJECT
public:
    explicit TfmProcess(DialogServices& services, QWidget* parent = nullptr);

    LevelProgressBar* ProgressBar;
    QLabel* StatusBar; // one simple panel of text

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DialogServices& services_;
};

extern TfmProcess* fmProcess;
