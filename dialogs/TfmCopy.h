#pragma once
#include "dialogs/DialogShell.h"
#include "services/EditorServices.h"

class QComboBox;
class QGroupBox;

// Copies every setting of one channel to another channel of the same side. Opened modally
// from the Copy button; stays open after a copy, so several copies can be made in a row.
// Every opening starts from the first choice (InA => InB, Out1 => Out2): channels chosen
// and left without Copy are not offered again.
class TfmCopy : public DialogShell {
    Q_OBJECT
public:
    explicit TfmCopy(EditorServices& services, QWidget* parent = nullptr);

    QGroupBox* gbIn;
    QGroupBox* gbOut;
    QComboBox* cbInSource;
    QComboBox* cbInDestination;
    QComboBox* cbOutSource;
    QComboBox* cbOutDestination;
    BitmapButton* bnInChCopy;  // Tag 0
    BitmapButton* bnOutChCopy; // Tag 1
    BitmapButton* bnExit;

    // Captions; the lists back on their first choice.
    void FormShow() override;
    // Both copy buttons: Tag 0 copies between the inputs, Tag 1 between the outputs.
    void bnInChCopyClick(int tag);
    void bnExitClick();

private:
    EditorServices& services_;
};

extern TfmCopy* fmCopy;
