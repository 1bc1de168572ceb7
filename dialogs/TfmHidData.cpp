#include "dialogs/TfmHidData.h"

#include "device/WindowServices.h"
#include "platform/BitmapButton.h"

#include <QHideEvent>
#include <QListWidget>

#include <algorithm>

TfmHidData* fmHidData = nullptr;

namespace {
constexpr int FormWidth = 520;  // px, client area
constexpr int FormHeight = 400; // px
constexpr int TrimDivisor = 10; // a full list drops this fraction of its lines at once
constexpr ControlCaption Captions[] = {{"bnClear", "Clear"}};
} // namespace

TfmHidData::TfmHidData(QWidget* parent)
    : DialogShell("fmHidData", QSize(FormWidth, FormHeight), "Hid Data", Captions, parent) {
    hbHidData = new QListWidget(this);
    hbHidData->setObjectName("hbHidData");
    hbHidData->setGeometry(8, 8, FormWidth - 16, FormHeight - 58);
    hbHidData->setUniformItemSizes(true); // one text line each: no per-item measuring
    QFont mono("Liberation Mono");
    mono.setPixelSize(12);
    hbHidData->setFont(mono);
    bnClear = addButton("bnClear", QRect((FormWidth - 90) / 2, FormHeight - 42, 90, 30),
                        &TfmHidData::bnClearClick);
    bnClear->setCaption("Clear");
}

void TfmHidData::AddLine(const QString& line) {
    if (hbHidData->count() >= lineLimit_) {
        const int drop = std::max(1, lineLimit_ / TrimDivisor);
        hbHidData->model()->removeRows(0, std::min(drop, hbHidData->count()));
    }
    hbHidData->addItem(line);
    hbHidData->setCurrentRow(hbHidData->count() - 1);
}

void TfmHidData::bnClearClick() {
    hbHidData->clear();
}

void TfmHidData::SetLineLimit(int lines) {
    lineLimit_ = std::max(1, lines);
}

void TfmHidData::showEvent(QShowEvent* event) {
    DialogShell::showEvent(event);
    if (windowServices) windowServices->SetTrafficMonitorVisible(true);
}

void TfmHidData::hideEvent(QHideEvent* event) {
    DialogShell::hideEvent(event);
    // Minimising hides the window only on the screen; it stays visible to the program.
    if (windowServices && !event->spontaneous()) windowServices->SetTrafficMonitorVisible(false);
}
