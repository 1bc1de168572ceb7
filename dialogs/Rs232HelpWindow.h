#pragma once
#include "dialogs/Rs232CodeTable.h"

#include <QDialog>

#include <array>

class QLabel;
class QScrollArea;

// The RS-232 help window: the control-code text over ten picture panels, in a scrolling
// area. The text and its panels are centred once the window is 750 pixels or wider; keys and the
// wheel scroll it, and Escape closes it as it closes every dialog; closing brings the window back
// to 755 x 666 in the normal state, so the next showing starts there. TfmRs232Code and
// TfmRs232CodeEnglish are its two languages.
class Rs232HelpWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 755;  // px
    static constexpr int DefaultHeight = 666; // px
    static constexpr int ContentWidth = 630;  // px, text and pictures
    static constexpr int PictureCount = 10;

    Rs232HelpWindow(Rs232CodeTable::Language language, const QString& name, const QString& caption,
                    QWidget* parent = nullptr);

    QLabel* RTFLabel;
    QScrollArea* scrollArea;
    // AdvOfficeImage1 .. AdvOfficeImage10 by their number.
    QLabel* AdvOfficeImage(int number) const;

    // Left of the text for a window width: 50 below 750 pixels, else centred.
    static int contentLeft(int windowWidth);

    void FormResize();
    // Qt key code; Page Up/Down scroll by the window's height, arrows by 30 pixels (Escape
    // never reaches it: it closes the window).
    void FormKeyDown(int key);
    void FormMouseWheelUp();
    void FormMouseWheelDown();
    void FormClose();

    int verticalPosition() const;
    int horizontalPosition() const;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrollBy(Qt::Orientation orientation, int delta);
    // Gives the text label the height of its text, once.
    void fitTextHeight();
    // Stacks the ten panels edge to edge under the text, from its first section to below its end.
    void stackPanels();

    QWidget* content_;
    QWidget* sectionBar_;
    std::array<QLabel*, PictureCount> pictures_{};
    int wheelRemainder_ = 0;
    bool textFitted_ = false;
};
