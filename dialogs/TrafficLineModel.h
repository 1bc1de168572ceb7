#pragma once
#include <QAbstractListModel>
#include <QString>

#include <deque>
#include <vector>

// The traffic monitor's lines as a list model. Lines come in batches, each one insertion;
// beyond the limit the oldest lines go, a tenth of the limit at a time, so a full list does
// not shift on every line.
class TrafficLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Appends the lines in order; afterwards at most limit lines are kept.
    void append(std::vector<QString> lines, int limit);
    void clear();

private:
    void dropOldest(int count);

    std::deque<QString> lines_;
};
