#pragma once
#include <QAbstractItemView>

// A list view of one-line rows of equal height, for lists of a hundred thousand lines that
// grow all the time. Every row's place follows from its number, so adding rows costs the
// rows added, not the rows held (Qt's list view lays out all of them again).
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

private:
    int rows() const;
    int visibleRows() const;
    void rowsChanged();

    int contentWidth_ = 0; // px, the widest row seen since the last reset
};
