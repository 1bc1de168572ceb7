#pragma once
#include "dialogs/DialogShell.h"
#include "services/EditorServices.h"

#include <QPointer>

class EqEditorWindow;
class QLabel;

// The EQ reset confirmation. OK resets the EQ of the window of Channel, which the EQ window
// that asks hands over with its channel; Cancel only closes.
class TfmPeqRst : public DialogShell {
    Q_OBJECT
public:
    explicit TfmPeqRst(EditorServices& services, QWidget* parent = nullptr);

    int Channel = 0; // the channel whose EQ OK resets, 0..7; any other resets nothing

    QLabel* lbReset;
    BitmapButton* btnOK;
    BitmapButton* btnCancel;

    // Written by the EQ window of channel before it shows the dialog.
    void SetChannel(int channel, EqEditorWindow& editor);
    void btnOKClick();
    void btnCancelClick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<EqEditorWindow> editor_; // the window of Channel
};

extern TfmPeqRst* fmPeqRst;
