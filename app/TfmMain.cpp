#include "app/TfmMain.h"
#include "app/Constants.h"

TfmMain* fmMain = nullptr;

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName("fmMain");
    setWindowTitle(QString::fromLatin1(ProductTitle) + " " + VersionText);
    setFixedSize(1094, 641);
}

TfmMain::~TfmMain() = default;

QString TfmMain::Translate(const QString& key) const { return key; }

void TfmMain::SendCommand(const LCmd&, int, int) {}
