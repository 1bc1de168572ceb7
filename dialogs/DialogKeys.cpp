#include "dialogs/DialogKeys.h"

#include "platform/BitmapButton.h"
#include "platform/EditCommitFilter.h"

#include <QDialog>
#include <QKeyEvent>

namespace DialogKeys {
namespace {

constexpr Buttons Table[] = {
    {"fmAbout", "btnOK", nullptr, true, true},
    {"fmInformation", "btnOK", nullptr, true, true},
    {"fmExit", "btnOK", "btnCancel", true, true},
    {"fmPeqRst", "btnOK", "btnCancel", true, true},
    {"fmChannelName", "btnOK", "bnCancel", false},
    {"fmChNameList", "btnOK", "btnCancel", true},
    {"fmCopy", nullptr, "bnExit", true},
    {"fmTest", "bnExit", "bnExit", true},
    {"fmLockSetup", "btnOK", "btnExit", false},
    {"fmLockPassWord", "btnOK", "bnCancel", false},
    {"fmNetworkSetup", "bnSet", "bnExit", false},
    {"fmLinkSel", "bnSet", "bnExit", true},
    {"fmStoreName", "btnOK", "bnCancel", false},
    // The preset lists pick a row on Enter; their one button is Cancel.
    {"fmRecallPreset", nullptr, "bnCancel", false},
    {"fmStorePreset", nullptr, "bnCancel", false},
};

bool takesValueOnEnter(const QWidget* w) {
    return w && w->findChild<EditCommitFilter*>(QString(), Qt::FindDirectChildrenOnly);
}

// Presses a button of the dialog by name; false when there is none to press.
bool press(QDialog& dialog, const char* name) {
    if (!name) return false;
    auto* b = dialog.findChild<BitmapButton*>(QString::fromLatin1(name));
    if (!b || !b->isVisible()) return false;
    b->click(); // a disabled button does nothing, and the key is still taken
    return true;
}

// Watches the keys that reach the dialog, that is, those its focused control left alone.
class KeyFilter : public QObject {
public:
    KeyFilter(QDialog& dialog, const Buttons& row) : QObject(&dialog), dialog_(dialog), row_(row) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &dialog_) return false;
        if (event->type() == QEvent::Show && row_.startOnDefault) focusDefault();
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier) return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return enter();
        case Qt::Key_Escape:
            return press(dialog_, row_.cancelButton);
        default:
            return false;
        }
    }

private:
    bool enter() {
        QWidget* focus = dialog_.focusWidget();
        if (auto* b = qobject_cast<BitmapButton*>(focus)) {
            b->click();
            return true;
        }
        if (takesValueOnEnter(focus) && !row_.enterFromEdits) return false;
        return press(dialog_, row_.defaultButton);
    }

    // The window's focus moves there now, or when the window next becomes active.
    void focusDefault() {
        if (auto* b = dialog_.findChild<BitmapButton*>(QString::fromLatin1(row_.defaultButton)))
            b->setFocus(Qt::OtherFocusReason);
    }

    QDialog& dialog_;
    const Buttons& row_;
};

} // namespace

const Buttons* buttonsOf(const QString& dialogName) {
    for (const Buttons& row : Table)
        if (dialogName == QLatin1String(row.dialog)) return &row;
    return nullptr;
}

void attach(QDialog& dialog) {
    const Buttons* row = buttonsOf(dialog.objectName());
    if (!row) return;
    dialog.installEventFilter(new KeyFilter(dialog, *row));
}

} // namespace DialogKeys
