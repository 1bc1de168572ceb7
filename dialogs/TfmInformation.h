#pragma once
#include "services/DialogServices.h"
#include <QDialog>

class BitmapButton;
class QLabel;

// The editor's message box for errors and notices. The caller sets lbMessage and shows the
// window modally (showMessage does both); the window only captions itself.
class TfmInformation : public QDialog {
    Q_OBJECT
public:
    explicit TfmInformation(DialogServices& services, QWidget* parent = nullptr);

    QLabel* lbMessage;
    BitmapButton* btnOK;

    // Sets the message and runs the window modally through the environment, as a message of
    // asker's window when one is given (a dialog's own message), else of the main window.
    int showMessage(const QString& text, QWidget* asker = nullptr);

    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    DialogServices& services_;
};

extern TfmInformation* fmInformation;
