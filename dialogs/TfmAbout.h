#pragma once
#include <QDialog>

class BitmapButton;
class QLabel;

// The About box: product name, version and a drawing of the processor. Not translated.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfmAbout(QWidget* parent = nullptr);

    QLabel* ProductName;
    QLabel* Version;
    BitmapButton* btnOK;

    void btnOKClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

extern TfmAbout* fmAbout;
