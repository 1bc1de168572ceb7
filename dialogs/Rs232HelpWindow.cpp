#include "dialogs/Rs232HelpWindow.h"

#include "platform/WidgetColours.h"
#include "platform/WindowPlacement.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int NarrowWidth = 750;  // px: below it the text stays at the left margin
constexpr int LeftMargin = 50;    // px
constexpr int TextTop = 24;       // px
constexpr int TextHeight = 1400;  // px, at least
constexpr int PictureTop = 72;    // px
constexpr int PicturePitch = 145; // px between picture tops, at least
constexpr int TextBottomPad = 12; // px of panel below the text's last line
constexpr int BarWidth = 4;       // px, the section bar along the text's left edge
constexpr int KeyStep = 30;       // px per arrow key
constexpr int WheelStep = 30;     // px per wheel notch
constexpr int WheelNotch = 120;   // angle delta of one notch

const QColor PanelColour(242, 246, 250);
const QColor BarColour(52, 80, 110);

// The panels are pale fills behind stretches of the text, filled from the palette rather than
// held as pictures (ten pictures of one colour kept 3.6 MB for the whole run). They are
// stacked edge to edge under tables whose rows fall anywhere, so a panel draws no edge of its
// own: an edge would cross a table as a second rule and cut the section bar. All ten follow
// the text's left, so their right edges line up (two kept at left 50 stepped by 2 px beside
// the others), and the stack reaches below the text's end (ten fixed pitches ended inside the
// replies table).
} // namespace

Rs232HelpWindow::Rs232HelpWindow(Rs232CodeTable::Language language, const QString& name,
                                 const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(name);
    setWindowTitle(caption);
    setSizeGripEnabled(true);
    setFocusPolicy(Qt::StrongFocus);

    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName("scrollArea");
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidgetResizable(false);
    scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollArea);

    content_ = new QWidget;
    WidgetColours::setBackground(*content_, Qt::white);

    for (int i = 0; i < PictureCount; ++i) {
        auto* pic = new QLabel(content_);
        pic->setObjectName(QString("AdvOfficeImage%1").arg(i + 1));
        WidgetColours::setBackground(*pic, PanelColour);
        pictures_[i] = pic;
    }

    // One bar over all the panels, so it follows the text unbroken.
    sectionBar_ = new QWidget(content_);
    sectionBar_->setObjectName("sectionBar");
    WidgetColours::setBackground(*sectionBar_, BarColour);

    RTFLabel = new QLabel(content_);
    RTFLabel->setObjectName("RTFLabel");
    RTFLabel->setTextFormat(Qt::RichText);
    RTFLabel->setWordWrap(true);
    RTFLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    RTFLabel->setContentsMargins(14, 0, 10, 0);
    RTFLabel->setText(Rs232CodeTable::helpHtml(language));
    // The text is laid out at the first show (fitTextHeight): laying out both languages'
    // tables, and loading the Chinese font for them, would slow every start.
    RTFLabel->setGeometry(LeftMargin, TextTop, ContentWidth, TextHeight);
    RTFLabel->raise();
    stackPanels();

    scrollArea->setWidget(content_);
    // The wheel scrolls by our step over the text and over the vertical scroll bar alike.
    scrollArea->viewport()->installEventFilter(this);
    scrollArea->verticalScrollBar()->installEventFilter(this);

    resize(DefaultWidth, DefaultHeight);
    FormResize();
}

QLabel* Rs232HelpWindow::AdvOfficeImage(int number) const {
    if (number < 1 || number > PictureCount) return nullptr;
    return pictures_[number - 1];
}

int Rs232HelpWindow::contentLeft(int windowWidth) {
    return windowWidth < NarrowWidth ? LeftMargin : (windowWidth - NarrowWidth) / 2 + LeftMargin;
}

void Rs232HelpWindow::FormResize() {
    const int x = contentLeft(width());
    RTFLabel->move(x, RTFLabel->y());
    for (QLabel* pic : pictures_)
        pic->move(x, pic->y());
    sectionBar_->move(x, sectionBar_->y());
    int right = 0;
    int bottom = 0;
    for (QWidget* w : content_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        right = std::max(right, w->geometry().right() + 1);
        bottom = std::max(bottom, w->geometry().bottom() + 1);
    }
    content_->resize(right + LeftMargin, bottom + TextTop);
}

void Rs232HelpWindow::scrollBy(Qt::Orientation orientation, int delta) {
    QScrollBar* bar = orientation == Qt::Vertical ? scrollArea->verticalScrollBar()
                                                  : scrollArea->horizontalScrollBar();
    bar->setValue(bar->value() + delta);
}

void Rs232HelpWindow::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_PageUp:
        scrollBy(Qt::Vertical, -height());
        break;
    case Qt::Key_PageDown:
        scrollBy(Qt::Vertical, height());
        break;
    case Qt::Key_Left:
        scrollBy(Qt::Horizontal, -KeyStep);
        break;
    case Qt::Key_Up:
        scrollBy(Qt::Vertical, -KeyStep);
        break;
    case Qt::Key_Right:
        scrollBy(Qt::Horizontal, KeyStep);
        break;
    case Qt::Key_Down:
        scrollBy(Qt::Vertical, KeyStep);
        break;
    default:
        break;
    }
}

void Rs232HelpWindow::FormMouseWheelUp() {
    scrollBy(Qt::Vertical, -WheelStep);
}

void Rs232HelpWindow::FormMouseWheelDown() {
    scrollBy(Qt::Vertical, WheelStep);
}

void Rs232HelpWindow::FormClose() {
    setWindowState(Qt::WindowNoState);
    resize(DefaultWidth, DefaultHeight);
}

int Rs232HelpWindow::verticalPosition() const {
    return scrollArea->verticalScrollBar()->value();
}

int Rs232HelpWindow::horizontalPosition() const {
    return scrollArea->horizontalScrollBar()->value();
}

void Rs232HelpWindow::done(int result) {
    FormClose();
    QDialog::done(result);
}

void Rs232HelpWindow::fitTextHeight() {
    if (textFitted_) return;
    textFitted_ = true;
    RTFLabel->resize(ContentWidth, std::max(TextHeight, RTFLabel->heightForWidth(ContentWidth)));
    stackPanels();
    FormResize();
}

void Rs232HelpWindow::stackPanels() {
    const int bottom = std::max(PictureTop + PictureCount * PicturePitch,
                                RTFLabel->geometry().bottom() + 1 + TextBottomPad);
    const int span = bottom - PictureTop;
    for (int i = 0; i < PictureCount; ++i) {
        const int top = PictureTop + span * i / PictureCount;
        const int next = PictureTop + span * (i + 1) / PictureCount;
        pictures_[i]->setGeometry(RTFLabel->x(), top, ContentWidth, next - top);
    }
    sectionBar_->setGeometry(RTFLabel->x(), PictureTop, BarWidth, span);
}

void Rs232HelpWindow::showEvent(QShowEvent* event) {
    fitTextHeight();
    // Centred on the screen each time, at the size the last close left it.
    WindowPlacement::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void Rs232HelpWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void Rs232HelpWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes the window, as it closes every other dialog; the other keys scroll.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    FormKeyDown(event->key());
    event->accept();
}

bool Rs232HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool wheelTarget =
        watched == scrollArea->viewport() || watched == scrollArea->verticalScrollBar();
    if (wheelTarget && event->type() == QEvent::Wheel) {
        wheelRemainder_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
        while (wheelRemainder_ >= WheelNotch) {
            wheelRemainder_ -= WheelNotch;
            FormMouseWheelUp();
        }
        while (wheelRemainder_ <= -WheelNotch) {
            wheelRemainder_ += WheelNotch;
            FormMouseWheelDown();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
