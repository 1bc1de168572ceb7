#pragma once
#include <QLabel>

// A caption label of the block diagram: it carries its channel as a tag, shows the hand
// pointer while the pointer is over it, and reports a left click (press and release over
// the label) with clicked().
class DiagramLabel : public QLabel {
    Q_OBJECT
public:
    explicit DiagramLabel(const QString& text, QWidget* parent = nullptr);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int tag_ = 0;
    bool pressed_ = false;
};
