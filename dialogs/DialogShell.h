#pragma once
#include "dialogs/ControlCaptions.h"
#include "platform/BitmapButton.h"
#include "services/Translator.h"

#include <QDialog>

#include <span>

// What the small dialogs have in common: a fixed client size, the dark dialog background,
// and captions (the window's and its controls') set from the language table each time the
// dialog is shown. texts must outlive the dialog.
class DialogShell : public QDialog {
    Q_OBJECT
public:
    DialogShell(const char* objectName, QSize clientSize, const char* captionKey,
                std::span<const ControlCaption> captions, const Translator& texts,
                QWidget* parent = nullptr);

    // Captions the window and its controls; derived dialogs add their own show work.
    virtual void FormShow();

protected:
    // A button of the dialog's bottom row, its click bound to handler.
    template <class D>
    BitmapButton* addButton(const char* name, const QRect& geometry, void (D::*handler)());
    BitmapButton* makeButton(const char* name, const QRect& geometry);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const Translator& texts_;
    const char* captionKey_;
    std::span<const ControlCaption> captions_;
};

template <class D>
BitmapButton* DialogShell::addButton(const char* name, const QRect& geometry,
                                     void (D::*handler)()) {
    BitmapButton* b = makeButton(name, geometry);
    connect(b, &BitmapButton::clicked, static_cast<D*>(this), handler);
    return b;
}
