/*
 * Paints a progress bar whose fill width is the position's share of the range and whose colour is
 * one of three, chosen by level() from percent(); setters clamp and repaint.
 */
#include "platform/LevelProgressBar.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

LevelProgressBar::LevelProgressBar(QWidget* parent) : QWidget(parent) {}

void LevelProgressBar::setRange(int min, int max) {
    if (max < min) max = min;
    min_ = min;
    max_ = max;
    position_ = std::clamp(position_, min_, max_);
    update();
}

void LevelProgressBar::setPosition(int value) {
    value = std::clamp(value, min_, max_);
    if (value == position_) return;
    position_ = value;
    update();
}

int LevelProgressBar::percent() const {
    if (max_ <= min_) return 0;
    // Truncates: position 89 of 0..100 is 89 %, which is still below level2Percent 90, so level()
    // is 1.
    return static_cast<int>(static_cast<long long>(position_ - min_) * 100 / (max_ - min_));
}

int LevelProgressBar::levelOf(int percent, int level1Percent, int level2Percent) {
    if (percent >= level2Percent) return 2;
    if (percent >= level1Percent) return 1;
    return 0;
}

QColor LevelProgressBar::levelColor(int level) const {
    return colors_[std::clamp(level, 0, 2)];
}

void LevelProgressBar::setLevelColor(int level, const QColor& c) {
    colors_[std::clamp(level, 0, 2)] = c;
    update();
}

void LevelProgressBar::setLevelPercents(int level1, int level2) {
    level1Percent_ = std::clamp(level1, 0, 100);
    // level2 is clamped to at least level1, so the two levels keep their order.
    level2Percent_ = std::clamp(level2, level1Percent_, 100);
    update();
}

void LevelProgressBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), QColor(235, 235, 235));
    const QRect inner = rect().adjusted(2, 2, -2, -2);
    // The fill is the same share of the inner width, 2 px in from each side: a 200 px bar has 196
    // px inside, and position 50 of 0..100 fills 98.
    const int fill = max_ > min_ ? static_cast<int>(static_cast<long long>(inner.width()) *
                                                    (position_ - min_) / (max_ - min_))
                                 : 0;
    if (fill > 0) {
        const QRect bar(inner.left(), inner.top(), fill, inner.height());
        const QColor c = levelColor(level());
        QLinearGradient grad(bar.topLeft(), bar.bottomLeft());
        grad.setColorAt(0.0, c.lighter(140));
        grad.setColorAt(0.5, c);
        grad.setColorAt(1.0, c.darker(125));
        p.fillRect(bar, grad);
    }
    p.setPen(QColor(120, 120, 120));
    p.drawRect(frame);
}
