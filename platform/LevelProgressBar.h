#pragma once
#include <QColor>
#include <QWidget>

// A progress bar whose fill colour shows how far it has got: the first colour below
// level1Percent (70), the second from there, the third from level2Percent (90).
class LevelProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit LevelProgressBar(QWidget* parent = nullptr);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setMinimum(int min) { setRange(min, max_ < min ? min : max_); }
    void setMaximum(int max) { setRange(min_ > max ? max : min_, max); }
    void setRange(int min, int max);

    int position() const { return position_; }
    // Clamped to min..max.
    void setPosition(int value);
    void stepBy(int delta) { setPosition(position_ + delta); }

    // Share of the range done, 0..100 (0 for an empty range).
    int percent() const;
    // 0, 1 or 2: which colour the bar shows now.
    int level() const { return levelOf(percent(), level1Percent_, level2Percent_); }
    QColor levelColor(int level) const;
    void setLevelColor(int level, const QColor& c);
    void setLevelPercents(int level1, int level2);

    static int levelOf(int percent, int level1Percent, int level2Percent);

    QSize sizeHint() const override { return {200, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    int level1Percent_ = 70;
    int level2Percent_ = 90;
    QColor colors_[3] = {QColor(40, 180, 60), QColor(230, 200, 0), QColor(220, 50, 40)};
};
