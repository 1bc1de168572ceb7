#include "dialogs/TfmHidData.h"

#include "platform/BitmapButton.h"

#include <QListWidget>

TfmHidData* fmHidData = nullptr;

namespace {
constexpr int FormWidth = 520;  // px, client area
constexpr int FormHeight = 400; // px
constexpr ControlCaption Captions[] = {{"bnClear", "Clear"}};
} // namespace

TfmHidData::TfmHidData(QWidget* parent)
    : DialogShell("fmHidData", QSize(FormWidth, FormHeight), "Hid Data", Captions, parent) {
    hbHidData = new QListWidget(this);
    hbHidData->setObjectName("hbHidData");
    hbHidData->setGeometry(8, 8, FormWidth - 16, FormHeight - 58);
    QFont mono("Liberation Mono");
    mono.setPixelSize(12);
    hbHidData->setFont(mono);
    bnClear = addButton("bnClear", QRect((FormWidth - 90) / 2, FormHeight - 42, 90, 30), &TfmHidData::bnClearClick);
    bnClear->setCaption("Clear");
}

void TfmHidData::AddLine(const QString& line) {
    hbHidData->addItem(line);
    hbHidData->setCurrentRow(hbHidData->count() - 1);
}

void TfmHidData::bnClearClick() { hbHidData->clear(); }
