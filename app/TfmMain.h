#pragma once
#include <QMainWindow>

// The editor's main window.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfmMain(QWidget* parent = nullptr);
};

extern TfmMain* fmMain;
