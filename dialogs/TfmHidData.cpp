/*
 * Collects traffic lines handed to AddLine and shows them in a read-only, single-selection list
 * backed by a TrafficLineModel. AddLine only queues a line and posts at most one queued call.
 * addPendingLines then moves the whole queue into the model in one append, trimmed to lineLimit_,
 * and selects the newest row. Showing the window, or hiding it through the program, reports its
 * visibility to DialogServices. Clear empties both the queue and the model.
 */
#include "dialogs/TfmHidData.h"

#include "dialogs/TrafficLineModel.h"
#include "dialogs/TrafficLineView.h"
#include "platform/BitmapButton.h"

#include <QHideEvent>

#include <algorithm>

TfmHidData* fmHidData = nullptr;

namespace {
constexpr int FormWidth = 520;  // px, client area
constexpr int FormHeight = 400; // px
constexpr ControlCaption Captions[] = {{"bnClear", "Clear"}};
} // namespace

TfmHidData::TfmHidData(DialogServices& services, QWidget* parent)
    : DialogShell("fmHidData", QSize(FormWidth, FormHeight), "Hid Data", Captions, services,
                  parent),
      lines_(new TrafficLineModel(this)), services_(services) {
    hbHidData = new TrafficLineView(this);
    hbHidData->setObjectName("hbHidData");
    hbHidData->setGeometry(8, 8, FormWidth - 16, FormHeight - 58);
    hbHidData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    hbHidData->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont mono("Liberation Mono");
    mono.setPixelSize(12);
    hbHidData->setFont(mono);
    hbHidData->setModel(lines_);
    bnClear = addButton("bnClear", QRect((FormWidth - 90) / 2, FormHeight - 42, 90, 30),
                        &TfmHidData::bnClearClick);
    bnClear->setCaption("Clear");
}

TfmHidData::~TfmHidData() = default;

void TfmHidData::AddLine(const QString& line) {
    pending_.push_back(line);
    // One queued call serves every line added before the event loop runs: a burst of 300 lines
    // posts one call and makes one append.
    if (addPosted_) return;
    addPosted_ = true;
    QMetaObject::invokeMethod(this, &TfmHidData::addPendingLines, Qt::QueuedConnection);
}

void TfmHidData::addPendingLines() {
    // Cleared first so that a line added after this point posts a fresh call instead of waiting on
    // this one.
    addPosted_ = false;
    // The queue is empty here when Clear ran after the call was posted.
    if (pending_.empty()) return;
    std::vector<QString> batch;
    batch.swap(pending_);
    lines_->append(std::move(batch), lineLimit_);
    const QModelIndex newest = lines_->index(lines_->rowCount() - 1);
    hbHidData->setCurrentIndex(newest); // selects it and scrolls to it
}

void TfmHidData::bnClearClick() {
    // Lines queued but not yet shown are dropped too; the call already posted then finds nothing
    // and returns.
    pending_.clear();
    lines_->clear();
}

void TfmHidData::SetLineLimit(int lines) {
    // Clamped so that a zero or negative limit still keeps one line.
    lineLimit_ = std::max(1, lines);
}

void TfmHidData::showEvent(QShowEvent* event) {
    DialogShell::showEvent(event);
    services_.SetTrafficMonitorVisible(true);
}

void TfmHidData::hideEvent(QHideEvent* event) {
    DialogShell::hideEvent(event);
    // Minimising hides the window only on the screen; it stays visible to the program.
    if (!event->spontaneous()) services_.SetTrafficMonitorVisible(false);
}
