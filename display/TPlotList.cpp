/*
 * The list is singly linked with owned nodes, and the head is the newest plot. AddPlot either
 * refreshes the points of an existing id in place or pushes a new node at the head. Copying walks
 * the other list with forEach and appends at the tail, so order is kept. AppendList goes through
 * AddPlot, so new ids end up in reverse order, while existing ids keep their own colour and style.
 */
#include "display/TPlotList.h"

TPlotList::TPlotList(const TPlotList& other) {
    *this = other;
}

TPlotList& TPlotList::operator=(const TPlotList& other) {
    if (this == &other) return *this;
    Clear();
    // Rebuild in the same order: walk the other list and append at the tail.
    std::unique_ptr<Node>* tail = &head_;
    other.forEach([&](const TPlotListMember& m) {
        *tail = std::make_unique<Node>(Node{m, nullptr});
        tail = &(*tail)->next;
    });
    return *this;
}

TPlotList::~TPlotList() {
    Clear();
}

bool TPlotList::AddPlot(const double* x, const double* y, int n, int id, PlotColor color,
                        TMyPlotStyle style) {
    // A negative count or a null y gives an empty plot, and then neither array is read.
    if (n < 0 || !y) n = 0;
    auto fill = [&](TPlotListMember& m) {
        m.y.assign(y, y + n);
        m.x.resize(n);
        for (int i = 0; i < n; ++i)
            m.x[i] = x ? x[i] : double(i);
    };
    // For an existing id only the points change; the colour and style arguments are ignored.
    if (TPlotListMember* existing = FindPlot(id)) {
        fill(*existing);
        return true;
    }
    // A new node takes the old list as its next, so it becomes the newest member.
    auto node = std::make_unique<Node>();
    node->member.id = id;
    node->member.color = color;
    node->member.style = style;
    fill(node->member);
    node->next = std::move(head_);
    head_ = std::move(node);
    return false;
}

TPlotListMember* TPlotList::FindPlot(int id) {
    for (Node* n = head_.get(); n; n = n->next.get())
        if (n->member.id == id) return &n->member;
    return nullptr;
}

const TPlotListMember* TPlotList::FindPlot(int id) const {
    return const_cast<TPlotList*>(this)->FindPlot(id);
}

bool TPlotList::RemovePlot(int id) {
    // link points at the owning pointer itself, so one move both unlinks the node and frees it.
    // Only the first member with the id is removed.
    for (std::unique_ptr<Node>* link = &head_; *link; link = &(*link)->next) {
        if ((*link)->member.id == id) {
            *link = std::move((*link)->next);
            return true;
        }
    }
    return false;
}

void TPlotList::Clear() {
    // Unlink one node at a time so that a long list is not destroyed recursively.
    while (head_)
        head_ = std::move(head_->next);
}

void TPlotList::AppendList(const TPlotList& other) {
    if (this == &other) return;
    other.forEach([&](const TPlotListMember& m) {
        // Each copied plot keeps its own x values, because AddPlot is given m.x rather than null.
        AddPlot(m.x.data(), m.y.data(), m.numPoints(), m.id, m.color, m.style);
    });
}
