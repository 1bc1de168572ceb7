/*
 * Holds text lines for a list view, appends them in batches and trims the oldest once a limit is
 * passed. Each change is wrapped in the matching begin/end model calls, so attached views follow
 * it.
 */
#include "dialogs/TrafficLineModel.h"

#include <algorithm>

namespace {
constexpr int TrimDivisor = 10; // a full list drops this fraction of its limit at once
} // namespace

int TrafficLineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(lines_.size());
}

QVariant TrafficLineModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return lines_[std::size_t(index.row())];
}

void TrafficLineModel::append(std::vector<QString> lines, int limit) {
    limit = std::max(1, limit);
    auto first = lines.begin();
    if (int(lines.size()) > limit) first = lines.end() - limit; // older lines would go at once
    const int adding = int(lines.end() - first);
    if (adding == 0) return;
    const int overflow = rowCount() + adding - limit;
    // Trims at least a tenth of the limit: with limit 1000, 1000 rows and 5 new lines, the
    // overflow is 5 but 100 go, leaving 905, so the next 95 lines insert with no removal.
    if (overflow > 0) dropOldest(std::min(rowCount(), std::max(overflow, limit / TrimDivisor)));
    beginInsertRows(QModelIndex(), rowCount(), rowCount() + adding - 1);
    for (auto it = first; it != lines.end(); ++it)
        lines_.push_back(std::move(*it));
    endInsertRows();
}

void TrafficLineModel::clear() {
    beginResetModel();
    lines_.clear();
    endResetModel();
}

void TrafficLineModel::dropOldest(int count) {
    if (count <= 0) return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    lines_.erase(lines_.begin(), lines_.begin() + count);
    endRemoveRows();
}
