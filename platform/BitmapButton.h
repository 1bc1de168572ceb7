#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

// A flat picture button drawn by us, with the four looks of a bitmap button: up, down
// (pressed or staying down), disabled and hot (pointer over it).
//
// Grouping follows the speed-button rules the forms were designed around:
// - groupIndex 0: a plain push button; it is down only while the mouse holds it, and
//   setDown(true) is refused.
// - groupIndex n > 0: buttons with the same n and the same parent form a group; a button
//   that goes down raises the others. A down button can be raised only when allowAllUp is
//   set, so a lone button with its own group index and allowAllUp is a toggle.
// setDown() from code never emits clicked(). A user's click (mouse release over the button,
// or Space while focused) first applies the group rules to the down state, then emits
// clicked(). click() emits clicked() alone and leaves the down state as it is, as the
// button's own Click method did.
class BitmapButton : public QWidget {
    Q_OBJECT
public:
    explicit BitmapButton(QWidget* parent = nullptr);
    BitmapButton(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& text);
    // Same as setCaption, so forms can treat it like any captioned button.
    void setText(const QString& text) { setCaption(text); }
    QString text() const { return caption_; }

    bool isDown() const { return down_; }
    // Sets the down state as the group rules allow; emits no clicked().
    void setDown(bool down);

    int groupIndex() const { return groupIndex_; }
    void setGroupIndex(int index);
    bool allowAllUp() const { return allowAllUp_; }
    void setAllowAllUp(bool allow);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // Face colours: up (also the base of hot and disabled), down, caption.
    void setFaceColor(const QColor& c);
    void setDownColor(const QColor& c);
    void setTextColor(const QColor& c);

    // Runs the click handlers: emits clicked(), the down state is left alone.
    void click();

    // True while the pointer is over the button (the hot look).
    bool isHot() const { return hot_; }

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void raiseOthersInGroup();
    bool looksPressed() const;

    QString caption_;
    bool down_ = false;
    bool pressed_ = false; // mouse held on the button
    bool pressedInside_ = false;
    bool hot_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    int tag_ = 0;
    QColor face_{58, 84, 120};
    QColor downFace_{196, 120, 24};
    QColor textColor_{Qt::white};
};
