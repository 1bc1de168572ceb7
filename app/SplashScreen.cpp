/*
 * Shows the start-up splash and hides it again. The constructor fixes the size and wires a
 * one-shot time-out to hideIfShowing. start centres the splash, raises it and arms the time-out.
 * The main window's hook and the time-out both end in hideIfShowing.
 */
#include "app/SplashScreen.h"

#include "device/Constants.h"
#include "dialogs/DialogArt.h"
#include "platform/Environment.h"
#include "platform/OneShotTimer.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int Width = 460;  // px
constexpr int Height = 280; // px
// Leaves a 30 px margin on each side of the 460 px width: 30 + 400 + 30 = 460.
const QRect PanelRect(30, 30, 400, 100);
} // namespace

SplashScreen::SplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("asScreen");
    setFixedSize(Width, Height);
    timeOut_ = MakeOneShotTimer(this, "tmTimeOut", TimeOutMs);
    connect(timeOut_, &QTimer::timeout, this, &SplashScreen::hideIfShowing);
}

void SplashScreen::start() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Moving a centred copy of the geometry keeps the fixed size; with no primary screen the
        // splash shows where it already is.
        QRect r = geometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
    show();
    raise();
    timeOut_->start();
}

void SplashScreen::hideIfShowing() {
    // Stopping first keeps a time-out left pending after the main window's call from firing later.
    timeOut_->stop();
    if (isVisible()) hide();
}

void SplashScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DialogArt::paintBackground(p, rect());
    DialogArt::paintFrontPanel(p, PanelRect);
    p.setPen(QColor(200, 200, 200));
    // The -1 keeps the right and bottom edges of the 1 px border inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    QFont title("Arial");
    title.setBold(true);
    title.setPixelSize(22);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 150, Width, 32), Qt::AlignCenter, ProductTitle);

    QFont small("Arial");
    small.setPixelSize(15);
    p.setFont(small);
    p.setPen(QColor(170, 210, 255));
    p.drawText(QRect(0, 186, Width, 22), Qt::AlignCenter, VersionText);
    p.setPen(QColor(220, 220, 220));
    p.drawText(QRect(20, Height - 40, Width - 40, 22), Qt::AlignLeft | Qt::AlignVCenter,
               LoadingText);
}
