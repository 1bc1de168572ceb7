#pragma once
#include <QAbstractItemView>
#include <QTimer>

#include <optional>

// A list view of one-line rows of equal height, for lists of a hundred thousand lines that
// grow all the time. Every row's place follows from its number, so adding rows costs the
// rows added, not the rows held (Qt's list view lays out all of them again).
//
// A link can make a line every few microseconds, far more often than a screen shows a
// frame. So what new rows, selection changes and scrolling to a row change on screen is
// gathered and shown once per display frame: the scroll bars are set, the rows already on
// screen are moved (scrolled, not painted again) and only the rows that changed are
// painted. Rows are text that never changes once added; they are not edited.
class TrafficLineView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit TrafficLineView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;

    int rowHeight() const;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void verticalScrollbarAction(int action) override;

private:
    int rows() const;
    int visibleRows() const;
    int topRow() const;
    void rowsChanged();
    void markRowsChanged(int first, int last);
    void scheduleFrame();
    void showFrame();

    int contentWidth_ = 0; // px, the widest row seen since the last reset

    // Changes gathered for the next frame.
    QTimer frameTimer_;
    bool geometryChanged_ = false;  // the scroll bars' ranges are to be set again
    bool allRowsChanged_ = false;   // rows were removed or reset: paint every row
    std::optional<int> pendingTop_; // the row to scroll to the top, from scrollTo
    int changedFirst_ = -1;         // rows to paint again, as one span of row numbers
    int changedLast_ = -1;
};
