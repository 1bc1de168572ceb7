#pragma once
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// A message list window. It is created with the others and no path shows it.
class TfmMemo : public QDialog {
    Q_OBJECT
public:
    explicit TfmMemo(QWidget* parent = nullptr);

    QPlainTextEdit* Memo;
    QPushButton* bnClearMemo;

    void bnClearMemoClick();
};

extern TfmMemo* fmMemo;
