#pragma once
#include "dialogs/DialogShell.h"

class QRadioButton;

// Selects the processor's input signal: the analog inputs or a built-in generator.
// Opened modally from Setting/Test Tone.
class TfmTest : public DialogShell {
    Q_OBJECT
public:
    explicit TfmTest(QWidget* parent = nullptr);

    QRadioButton* rbAnalogIn;
    QRadioButton* rbPinkNoise;
    QRadioButton* rbWhiteNoise;
    QRadioButton* rbSineWave;
    BitmapButton* bnExit;

    void bnExitClick();
};

extern TfmTest* fmTest;
