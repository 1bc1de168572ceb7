/*
 * Builds the fixed-size EQ reset question: a bold, centred, selectable label, OK and Cancel
 * buttons at fixed places, and a painted background with a "?" badge. The asking EQ window calls
 * SetChannel before showing the dialog. OK then hides it, calls ResetEq only while that window
 * still exists (the pointer is a QPointer) and ChannelLayout::isChannel accepts Channel, and
 * accepts; Cancel only rejects.
 */
#include "editors/eq/TfmPeqRst.h"

#include "device/ChannelLayout.h"
#include "dialogs/DialogArt.h"
#include "editors/eq/EqEditorWindow.h"
#include "platform/BitmapButton.h"
#include "platform/PlainTextCopy.h"

#include <QLabel>
#include <QPainter>

// Null until a dialog is assigned to it.
TfmPeqRst* fmPeqRst = nullptr;

namespace {
constexpr int FormWidth = 277;  // px, client area
constexpr int FormHeight = 174; // px
// The badge spans x 18..62, left of the label, which starts at x 70.
const QRect BadgeRect(18, 34, 44, 44);
constexpr ControlCaption Captions[] = {{"lbReset", "SID_PEQRST_RESET"},
                                       {"btnOK", "SID_PEQRST_OK"},
                                       {"btnCancel", "SID_PEQRST_CANCEL"}};
} // namespace

TfmPeqRst::TfmPeqRst(EditorServices& services, QWidget* parent)
    : DialogShell("fmPeqRst", QSize(FormWidth, FormHeight), "SID_PEQRST", Captions, services,
                  parent) {
    // A plain question frame: no close box, the answer is OK or Cancel (Esc cancels).
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setWindowFlag(Qt::WindowSystemMenuHint, false);
    lbReset = new QLabel(this);
    lbReset->setObjectName("lbReset");
    lbReset->setGeometry(70, 16, 195, 92);
    lbReset->setAlignment(Qt::AlignCenter);
    lbReset->setWordWrap(true);
    PlainTextCopy::makeSelectable(*lbReset);
    QFont f("Times New Roman");
    f.setBold(true);
    f.setPixelSize(15);
    lbReset->setFont(f);
    // Two 90 px buttons at x 41 and 146 leave 41 px on each side of the 277 px form and 15 px
    // between them.
    btnOK = addButton("btnOK", QRect(41, 124, 90, 30), &TfmPeqRst::btnOKClick);
    btnCancel = addButton("btnCancel", QRect(146, 124, 90, 30), &TfmPeqRst::btnCancelClick);
}

void TfmPeqRst::SetChannel(int channel, EqEditorWindow& editor) {
    Channel = channel;
    editor_ = &editor;
}

void TfmPeqRst::btnOKClick() {
    hide();
    if (editor_ && ChannelLayout::isChannel(Channel)) editor_->ResetEq();
    accept();
}

void TfmPeqRst::btnCancelClick() {
    reject();
}

void TfmPeqRst::paintEvent(QPaintEvent*) {
    QPainter p(this);
    DialogArt::paintBackground(p, rect());
    DialogArt::paintBadge(p, BadgeRect, '?');
}
