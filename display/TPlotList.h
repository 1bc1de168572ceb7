#pragma once
#include "display/PlotTypes.h"

#include <memory>
#include <vector>

// One curve of the plot: its points, colour, style and id.
struct TPlotListMember {
    std::vector<double> x;
    std::vector<double> y;
    PlotColor color = 0;
    TMyPlotStyle style = psLine;
    int id = 0;
    int numPoints() const { return static_cast<int>(y.size()); }
};

// The plot's curves, newest first. Members are looked up by id; adding an id that exists
// replaces that member's points and keeps its colour and style.
class TPlotList {
public:
    TPlotList() = default;
    TPlotList(const TPlotList& other);
    TPlotList& operator=(const TPlotList& other);
    ~TPlotList();

    // Copies n points (x may be null: then x = 0, 1, ..., n - 1). Returns true when a plot
    // with that id existed and was replaced, false when a new one was put at the head.
    bool AddPlot(const double* x, const double* y, int n, int id, PlotColor color,
                 TMyPlotStyle style);
    // The member with that id, or null.
    TPlotListMember* FindPlot(int id);
    const TPlotListMember* FindPlot(int id) const;
    bool RemovePlot(int id);
    void Clear();
    // Adds copies of the other list's plots (each through AddPlot).
    void AppendList(const TPlotList& other);

    // Members in list order (newest first).
    template <typename F> void forEach(F&& f) const {
        for (const Node* n = head_.get(); n; n = n->next.get())
            f(n->member);
    }
    bool empty() const { return !head_; }
    const TPlotListMember* newest() const { return head_ ? &head_->member : nullptr; }

private:
    struct Node {
        TPlotListMember member;
        std::unique_ptr<Node> next;
    };
    std::unique_ptr<Node> head_;
};
