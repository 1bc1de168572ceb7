#pragma once
#include "device/CommandSink.h"
#include "services/DialogServices.h"

#include <QDialog>

class BitmapButton;
class QLabel;

// The quit confirmation. OK tells the processor goodbye, marks the exit as confirmed and
// closes the main window; Cancel (or Esc) clears the mark and leaves the editor running.
// Shown modally by File/Exit and without modality by the main window's close request.
class TfmExit : public QDialog {
    Q_OBJECT
public:
    explicit TfmExit(DialogServices& services, CommandSink& sink, QWidget* parent = nullptr);

    QLabel* lbExit;
    BitmapButton* btnOK;
    BitmapButton* btnCancel;

    void FormShow();
    void btnOKClick();
    void btnExitClick();

    // Esc runs the Cancel path, so the flag is never left from an earlier answer.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DialogServices& services_;
    CommandSink& sink_;
};

extern TfmExit* fmExit;
