/*
 * Shared behaviour of the editor windows. Show centres the window over its parent the first time,
 * then un-minimises, raises and activates it. Each show event goes through FormShow to
 * ApplyLanguage. A WindowActivate event calls FormActivate, which reloads through the virtual
 * LoadFromModel only when SetRefreshPending has marked the window.
 */
#include "editors/EditorWindow.h"

#include "dialogs/DialogArt.h"
#include "platform/WidgetColours.h"

#include <QEvent>
#include <QPainter>

EditorWindow::EditorWindow(const char* objectName, QSize clientSize, const char* captionKey,
                           const char* suffix, std::span<const ControlCaption> captions,
                           LUnitControl& model, EditorServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      model_(model), services_(services), captionKey_(captionKey), suffix_(suffix),
      captions_(captions) {
    setObjectName(objectName);
    setFixedSize(clientSize);
    // The caption is the captionKey text followed by the raw UTF-8 suffix, built the same way as
    // in ApplyLanguage.
    setWindowTitle(ControlCaptions::textOf(services_, captionKey) + QString::fromUtf8(suffix));
    WidgetColours::setText(*this, Qt::white);
    WidgetColours::keepBoxWhenDisabled(*this);
}

void EditorWindow::Show() {
    // Centring happens only once. placed_ is set even when there is no parent, so later calls
    // leave the window where the user moved it.
    if (!placed_ && parentWidget()) {
        QRect frame = geometry();
        frame.moveCenter(parentWidget()->frameGeometry().center());
        move(frame.topLeft());
    }
    placed_ = true;
    // A minimised window comes back too: show() alone leaves it iconic, and a user without
    // a task bar could not find it again.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void EditorWindow::ApplyLanguage() {
    setWindowTitle(ControlCaptions::textOf(services_, captionKey_) + QString::fromUtf8(suffix_));
    ControlCaptions::apply(*this, services_, captions_);
}

// The base window has nothing to load; subclasses such as the compressor editor override this.
void EditorWindow::LoadFromModel(LUnitControl*) {}

void EditorWindow::SetRefreshPending() {
    RefreshPending = 1;
}

void EditorWindow::FormShow() {
    ApplyLanguage();
}

void EditorWindow::FormActivate() {
    if (RefreshPending == 0) return;
    // The mark is cleared before the load, so a mark set again during LoadFromModel survives until
    // the next activation.
    RefreshPending = 0;
    LoadFromModel(&model_);
}

bool EditorWindow::event(QEvent* event) {
    // Activation is handled first, and the event still passes on to QWidget.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(event);
}

void EditorWindow::showEvent(QShowEvent* event) {
    FormShow();
    QWidget::showEvent(event);
}

void EditorWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DialogArt::paintBackground(p, rect());
}
