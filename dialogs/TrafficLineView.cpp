#include "dialogs/TrafficLineView.h"

#include "platform/OneShotTimer.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
constexpr int RowPadding = 2;     // px above and below a row's text
constexpr int TextMargin = 4;     // px left and right of a row's text
constexpr int FramePeriodMs = 16; // one display frame at 60 Hz
} // namespace

TrafficLineView::TrafficLineView(QWidget* parent) : QAbstractItemView(parent) {
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    frameTimer_.setSingleShot(true);
    frameTimer_.setInterval(FramePeriodMs);
    connect(&frameTimer_, &QTimer::timeout, this, &TrafficLineView::showFrame);
}

void TrafficLineView::setModel(QAbstractItemModel* model) {
    if (this->model()) this->model()->disconnect(this);
    QAbstractItemView::setModel(model);
    contentWidth_ = 0;
    pendingTop_.reset();
    if (!model) return;
    // Removed rows move every row after them: all are painted again.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        allRowsChanged_ = true;
        rowsChanged();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        contentWidth_ = 0;
        pendingTop_.reset();
        allRowsChanged_ = true;
        rowsChanged();
    });
}

int TrafficLineView::rows() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int TrafficLineView::rowHeight() const {
    return fontMetrics().height() + 2 * RowPadding;
}

int TrafficLineView::visibleRows() const {
    return std::max(1, viewport()->height() / rowHeight());
}

QRect TrafficLineView::visualRect(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    return QRect(-horizontalOffset(), index.row() * rowHeight() - verticalOffset(),
                 std::max(viewport()->width(), contentWidth_), rowHeight());
}

// The top row as the next frame shows it.
int TrafficLineView::topRow() const {
    if (!pendingTop_) return verticalScrollBar()->value();
    return std::clamp(*pendingTop_, 0, std::max(0, rows() - visibleRows()));
}

// The scroll itself waits for the next frame, so a row added and selected on every turn
// of the event loop moves the list once per frame.
void TrafficLineView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    const int row = index.row();
    const int first = topRow();
    const int shown = visibleRows();
    int top = first;
    switch (hint) {
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + shown)
            top = row - shown + 1;
        break;
    }
    pendingTop_ = top;
    scheduleFrame();
}

QModelIndex TrafficLineView::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0) return {};
    const int row = (point.y() + verticalOffset()) / rowHeight();
    return row < rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QModelIndex TrafficLineView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    if (!model() || rows() == 0) return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : 0;
    int row = current;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = current - 1;
        break;
    case MoveDown:
    case MoveNext:
        row = current + 1;
        break;
    case MovePageUp:
        row = current - visibleRows();
        break;
    case MovePageDown:
        row = current + visibleRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows() - 1;
        break;
    default:
        break;
    }
    return model()->index(std::clamp(row, 0, rows() - 1), 0, rootIndex());
}

int TrafficLineView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int TrafficLineView::verticalOffset() const {
    return verticalScrollBar()->value() * rowHeight();
}

bool TrafficLineView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void TrafficLineView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) {
    if (!model() || rows() == 0) return;
    const QRect r = rect.normalized();
    const int top = std::clamp((r.top() + verticalOffset()) / rowHeight(), 0, rows() - 1);
    const int bottom = std::clamp((r.bottom() + verticalOffset()) / rowHeight(), 0, rows() - 1);
    selectionModel()->select(
        QItemSelection(model()->index(top, 0, rootIndex()), model()->index(bottom, 0, rootIndex())),
        flags);
}

QRegion TrafficLineView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    for (const QItemSelectionRange& range : selection)
        region += visualRect(range.topLeft()).united(visualRect(range.bottomRight()));
    return region;
}

void TrafficLineView::paintEvent(QPaintEvent* event) {
    if (!model()) return;
    QPainter painter(viewport());
    const QRect dirty = event->rect();
    const int first = std::max(0, (dirty.top() + verticalOffset()) / rowHeight());
    const int last = std::min(rows() - 1, (dirty.bottom() + verticalOffset()) / rowHeight());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex current = currentIndex();
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index).adjusted(TextMargin, 0, 0, 0);
        option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
        if (index == current && hasFocus()) option.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(&painter, option, index);
    }
}

void TrafficLineView::updateGeometries() {
    const int shown = visibleRows();
    verticalScrollBar()->setRange(0, std::max(0, rows() - shown));
    verticalScrollBar()->setPageStep(shown);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth_ - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(fontMetrics().averageCharWidth());
    QAbstractItemView::updateGeometries();
}

// The rows on screen move with the scroll; only the rows scrolled into view are painted.
void TrafficLineView::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy * rowHeight());
}

void TrafficLineView::rowsInserted(const QModelIndex& parent, int start, int end) {
    // Only the new rows are measured.
    const QFontMetrics fm = fontMetrics();
    for (int row = start; row <= end; ++row) {
        const QString text = model()->index(row, 0, parent).data().toString();
        contentWidth_ = std::max(contentWidth_, fm.horizontalAdvance(text) + 2 * TextMargin);
    }
    QAbstractItemView::rowsInserted(parent, start, end);
    markRowsChanged(start, end);
    rowsChanged();
}

// As QAbstractItemView::currentChanged for rows that are never edited, but the two rows
// are painted and the current row scrolled into view with the next frame. A hidden view
// paints nothing; the base class then scrolls to the current row when it is shown.
void TrafficLineView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (!isVisible()) {
        QAbstractItemView::currentChanged(current, previous);
        return;
    }
    if (previous.isValid()) markRowsChanged(previous.row(), previous.row());
    if (!current.isValid()) return;
    markRowsChanged(current.row(), current.row());
    if (hasAutoScroll()) scrollTo(current);
}

void TrafficLineView::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    for (const QItemSelection* s : {&selected, &deselected})
        for (const QItemSelectionRange& range : *s)
            markRowsChanged(range.top(), range.bottom());
}

// A scroll by the user wins over a scroll to a row still waiting for its frame.
void TrafficLineView::verticalScrollbarAction(int action) {
    pendingTop_.reset();
    QAbstractItemView::verticalScrollbarAction(action);
}

void TrafficLineView::rowsChanged() {
    geometryChanged_ = true;
    scheduleFrame();
}

void TrafficLineView::markRowsChanged(int first, int last) {
    changedFirst_ = changedFirst_ < 0 ? first : std::min(changedFirst_, first);
    changedLast_ = std::max(changedLast_, last);
    scheduleFrame();
}

void TrafficLineView::scheduleFrame() {
    EnableTimer(&frameTimer_);
}

// One frame: the scroll bars, the scroll (which moves the rows on screen and paints those
// it brings into view), then the changed rows that are in view.
void TrafficLineView::showFrame() {
    if (geometryChanged_) {
        geometryChanged_ = false;
        updateGeometries();
    }
    if (pendingTop_) {
        const int top = *pendingTop_;
        pendingTop_.reset();
        verticalScrollBar()->setValue(top);
    }
    if (allRowsChanged_) {
        viewport()->update();
    } else if (changedFirst_ >= 0) {
        const int first = std::max(changedFirst_, verticalScrollBar()->value());
        const int last = std::min(changedLast_, verticalScrollBar()->value() + visibleRows());
        if (first <= last)
            viewport()->update(QRect(0, (first - verticalScrollBar()->value()) * rowHeight(),
                                     viewport()->width(), (last - first + 1) * rowHeight()));
    }
    allRowsChanged_ = false;
    changedFirst_ = -1;
    changedLast_ = -1;
}
