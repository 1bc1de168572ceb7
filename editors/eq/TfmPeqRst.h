#pragma once
#include "dialogs/DialogShell.h"
#include "services/EditorServices.h"

class QLabel;

// The EQ reset confirmation. OK resets the EQ of the window of Channel; Cancel only closes.
class TfmPeqRst : public DialogShell {
    Q_OBJECT
public:
    explicit TfmPeqRst(EditorServices& services, QWidget* parent = nullptr);

    int Channel = 0; // the channel whose EQ OK resets, 0..7

    QLabel* lbReset;
    BitmapButton* btnOK;
    BitmapButton* btnCancel;

    void SetChannel(int channel) { Channel = channel; }
    void btnOKClick();
    void btnCancelClick();

protected:
    void paintEvent(QPaintEvent* event) override;
};

extern TfmPeqRst* fmPeqRst;
