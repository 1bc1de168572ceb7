#include "platform/BitmapButton.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
constexpr int CornerRadius = 4;           // px
constexpr int PressShift = 1;             // px the caption moves while the button looks pressed
constexpr double MinContrast = 4.5;       // WCAG ratio for a caption, and between up and down
constexpr int DisabledGreyMax = 88;       // grey level of a disabled face at most, so that
const QColor DisabledText(214, 214, 214); // its caption still reads (about 5:1)
const QColor DarkText(16, 16, 16);

double luminance(const QColor& c) {
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blend(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

// The face of a button that stays down. A down colour on which the button's caption reads
// stays as it is: it carries the state's meaning (a red Mute with its white "M" is read at a
// glance). One on which the caption does not read is lit (or, beside a light up face,
// deepened) until down and up tell apart at a glance, and takes a caption that reads on it:
// a user found checked and unchecked source toggles one shade of blue apart.
QColor stayDownFace(const QColor& down, const QColor& up, const QColor& caption) {
    if (contrast(caption, down) >= MinContrast) return down;
    const QColor towards = luminance(up) > 0.3 ? QColor(Qt::black) : QColor(Qt::white);
    QColor c = down;
    for (int i = 0; i < 20 && contrast(c, up) < MinContrast; ++i)
        c = blend(c, towards, 0.1);
    return c;
}

// The caption colour on a face: the button's own where it reads, else dark or white.
QColor captionOn(const QColor& face, const QColor& wanted) {
    if (contrast(wanted, face) >= MinContrast) return wanted;
    return contrast(DarkText, face) >= contrast(Qt::white, face) ? DarkText : QColor(Qt::white);
}
} // namespace

BitmapButton::BitmapButton(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    // Tab reaches the button; a mouse click leaves the focus where it is, so an edit box
    // keeps its focus (and takes no value) when a button beside it is clicked.
    setFocusPolicy(Qt::TabFocus);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

BitmapButton::BitmapButton(const QString& caption, QWidget* parent) : BitmapButton(parent) {
    caption_ = caption;
}

void BitmapButton::setCaption(const QString& text) {
    if (text == caption_) return;
    caption_ = text;
    update();
}

void BitmapButton::setDown(bool down) {
    if (groupIndex_ == 0) down = false;
    if (down == down_) return;
    // A grouped button that is down stays down unless the group allows all up.
    if (!down && !allowAllUp_) return;
    down_ = down;
    if (down_) raiseOthersInGroup();
    update();
}

void BitmapButton::setGroupIndex(int index) {
    groupIndex_ = index < 0 ? 0 : index;
    if (groupIndex_ == 0 && down_) {
        down_ = false;
        update();
    } else if (down_) {
        raiseOthersInGroup();
    }
}

void BitmapButton::setAllowAllUp(bool allow) {
    allowAllUp_ = allow;
    if (groupIndex_ == 0 || !parentWidget()) return;
    // The flag is shared by the whole group, as the original buttons kept it in step.
    for (BitmapButton* b :
         parentWidget()->findChildren<BitmapButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (b != this && b->groupIndex_ == groupIndex_) b->allowAllUp_ = allow;
}

void BitmapButton::raiseOthersInGroup() {
    if (groupIndex_ == 0 || !parentWidget()) return;
    for (BitmapButton* b :
         parentWidget()->findChildren<BitmapButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b == this || b->groupIndex_ != groupIndex_ || !b->down_) continue;
        b->down_ = false;
        b->update();
    }
}

void BitmapButton::setFaceColor(const QColor& c) {
    face_ = c;
    update();
}

void BitmapButton::setDownColor(const QColor& c) {
    downFace_ = c;
    update();
}

void BitmapButton::setTextColor(const QColor& c) {
    textColor_ = c;
    update();
}

void BitmapButton::click() {
    if (!isEnabled()) return;
    emit clicked();
}

QSize BitmapButton::sizeHint() const {
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(caption_) + 24, fm.height() + 12};
}

bool BitmapButton::looksPressed() const {
    return down_ || (pressed_ && pressedInside_);
}

void BitmapButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool pressed = looksPressed();

    QColor base = down_ ? stayDownFace(downFace_, face_, textColor_) : pressed ? downFace_ : face_;
    if (!isEnabled()) {
        const int g = std::min(qGray(face_.rgb()), DisabledGreyMax);
        base = QColor(g, g, g);
    } else if (hot_ && !pressed) {
        base = base.lighter(125);
    }

    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    if (down_ && isEnabled()) {
        // Lit: a gentle sink, so the face keeps its colour behind the caption.
        grad.setColorAt(0.0, base.darker(112));
        grad.setColorAt(0.5, base);
        grad.setColorAt(1.0, base.lighter(104));
    } else if (pressed) {
        grad.setColorAt(0.0, base.darker(140));
        grad.setColorAt(1.0, base.lighter(110));
    } else {
        grad.setColorAt(0.0, base.lighter(135));
        grad.setColorAt(0.5, base);
        grad.setColorAt(1.0, base.darker(130));
    }
    QPainterPath path;
    path.addRoundedRect(r, CornerRadius, CornerRadius);
    p.fillPath(path, grad);
    p.setPen(QPen(base.darker(pressed ? 200 : 170), 1));
    p.drawPath(path);
    if (!pressed) {
        // A thin highlight along the top edge gives the raised look.
        p.setPen(QPen(QColor(255, 255, 255, 70), 1));
        p.drawLine(QPointF(r.left() + CornerRadius, r.top() + 1.5),
                   QPointF(r.right() - CornerRadius, r.top() + 1.5));
    }

    const QColor textColor = isEnabled() ? captionOn(base, textColor_) : DisabledText;
    p.setPen(textColor);
    p.setFont(font());
    const QRect textRect = pressed ? rect().translated(PressShift, PressShift) : rect();
    p.drawText(textRect, Qt::AlignCenter, caption_);
    if (hasFocus()) {
        p.setPen(QPen(textColor, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), CornerRadius - 1, CornerRadius - 1);
    }
}

void BitmapButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    pressedInside_ = true;
    update();
}

void BitmapButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside != pressedInside_) {
        pressedInside_ = inside;
        update();
    }
}

void BitmapButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    pressed_ = false;
    const bool inside = rect().contains(event->position().toPoint());
    update();
    if (!inside) return;
    if (groupIndex_ != 0) setDown(!down_);
    emit clicked();
}

void BitmapButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        if (groupIndex_ != 0) setDown(!down_);
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BitmapButton::enterEvent(QEnterEvent* event) {
    hot_ = true;
    update();
    QWidget::enterEvent(event);
}

void BitmapButton::leaveEvent(QEvent* event) {
    hot_ = false;
    update();
    QWidget::leaveEvent(event);
}

void BitmapButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) pressed_ = false;
        update();
    }
    QWidget::changeEvent(event);
}
