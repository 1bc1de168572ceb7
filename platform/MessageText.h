#pragma once
#include <QTextEdit>

// Plain text shown as a label shows it, except that a word wider than its line breaks: lines
// break by the standard line-breaking rules (between words, between any two Chinese
// characters), and a word that does not fit a line (a file name without spaces) breaks where
// the line ends. A text taller than the widget scrolls. The text can be selected with the
// mouse and copies as plain text, exactly as given.
class MessageText : public QTextEdit {
    Q_OBJECT
public:
    explicit MessageText(QWidget* parent = nullptr);

    // Shows text as plain text (never read as rich text).
    void setText(const QString& text);
    QString text() const;

    // How a text lays out in this widget's way in lines width px wide, in font.
    struct Layout {
        int height = 0;       // px the whole text takes
        bool wordsFit = true; // every word fits a line: none breaks where the line ends
    };
    static Layout layOut(const QString& text, const QFont& font, int width);

    // The height in px the whole text takes in lines width px wide.
    int textHeight(int width) const;

    // A text shorter than the widget stands in its middle (as a label's AlignVCenter) instead
    // of at its top.
    void setCentredVertically(bool centred);

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeText();

    bool centred_ = false;
};
