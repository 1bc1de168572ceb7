#pragma once
#include <QColor>
#include <QPointF>
#include <QWidget>

#include <vector>

// A small XY line plot with fixed axes and a few channels of points, drawn by us. Points are
// appended with addXY and the oldest removed with deletePoints; asking to delete more points
// than a channel holds empties it. Points that are not finite are kept but not drawn.
class XYPlot : public QWidget {
    Q_OBJECT
public:
    struct ChannelStyle {
        QColor color = Qt::white;
        int width = 1; // pen width, px
        Qt::PenStyle line = Qt::SolidLine;
        bool markers = false; // a small square at each point
        int markerSize = 5;   // px
    };

    explicit XYPlot(QWidget* parent = nullptr);

    // Both axes run from min over span (min to min + span), the same for X and Y unless set
    // apart.
    void setXAxis(double min, double span);
    void setYAxis(double min, double span);
    double xMin() const { return xMin_; }
    double xSpan() const { return xSpan_; }
    double yMin() const { return yMin_; }
    double ySpan() const { return ySpan_; }

    // Adds a channel and returns its index.
    int addChannel(const ChannelStyle& style);
    int channelCount() const { return static_cast<int>(channels_.size()); }

    // Appends a point to a channel; an unknown channel is ignored.
    void addXY(int channel, double x, double y);
    // Removes the n oldest points of a channel (all of them when it holds fewer).
    void deletePoints(int channel, int n);
    // The points of a channel, oldest first; empty for an unknown channel.
    const std::vector<QPointF>& points(int channel) const;

    // Widget coordinates of a plot point.
    QPointF toWidget(QPointF value) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Channel {
        ChannelStyle style;
        std::vector<QPointF> points;
    };
    QRectF plotArea() const;
    QFont labelFont() const;
    // The text of the X scale at a grid division (0 = the axis's left end).
    QString xLabel(int division) const;

    double xMin_ = 0.0;
    double xSpan_ = 100.0;
    double yMin_ = 0.0;
    double ySpan_ = 100.0;
    std::vector<Channel> channels_;
};
