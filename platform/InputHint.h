#pragma once
#include <QLabel>

class QLineEdit;
class QTimer;

// A short word under an edit box on what it did not take, as a tool tip shows: a small
// window just below the box, with a beep as it appears. It stays a few seconds, through the
// keys still being typed, and goes when the box loses the focus or is hidden. It takes no
// focus and no click: typing goes on in the box.
class InputHint : public QLabel {
    Q_OBJECT
public:
    static constexpr int ShownMs = 4000; // how long the hint stays after the last refusal

    explicit InputHint(QLineEdit& box);

    // Shows text under the box (again, from now on, when it is showing) and beeps.
    void tell(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit& box_;
    QTimer* hideTimer_;
};
