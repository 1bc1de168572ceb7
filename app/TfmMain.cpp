#include "app/TfmMain.h"
#include "app/Constants.h"

TfmMain* fmMain = nullptr;

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("fmMain");
    setWindowTitle(QString::fromLatin1(ProductTitle) + " " + VersionText);
    setFixedSize(1094, 641);
}
