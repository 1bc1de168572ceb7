#include "dialogs/TfmProcess.h"

#include "platform/LevelProgressBar.h"
#include "platform/WindowPlacement.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>

TfmProcess* fmProcess = nullptr;

namespace {
constexpr int FormWidth = 454;   // px, client area
constexpr int FormHeight = 95;   // px
constexpr int StatusHeight = 24; // px
} // namespace

TfmProcess::TfmProcess(DialogServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      services_(services) {
    setObjectName("fmProcess");
    // Shown without a loop of its own too (a download, the drain at Offline and Exit), it
    // still keeps every other window from the user until its chain ends.
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(FormWidth, FormHeight);

    ProgressBar = new LevelProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setGeometry(16, 22, FormWidth - 32, 24);
    ProgressBar->setRange(0, 100);
    ProgressBar->setPosition(0);

    StatusBar = new QLabel(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setGeometry(0, FormHeight - StatusHeight, FormWidth, StatusHeight);
    StatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    StatusBar->setIndent(6);
    StatusBar->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TfmProcess::FormShow() {
    setWindowTitle(services_.Translate("SID_PROCESS"));
}

void TfmProcess::showEvent(QShowEvent* event) {
    FormShow();
    WindowPlacement::CentreOnScreen(*this);
    QDialog::showEvent(event);
}

void TfmProcess::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmProcess::closeEvent(QCloseEvent* event) {
    // The window manager's close comes as a spontaneous event; the program's own close does
    // not, and goes through.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
