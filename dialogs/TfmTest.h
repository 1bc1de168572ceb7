#pragma once
#include "device/CommandSink.h"
#include "dialogs/DialogShell.h"
#include "services/DialogServices.h"

class LUnitControl;
class QComboBox;
class QRadioButton;

// Selects the processor's input signal: the analog inputs or a built-in generator (pink
// noise, white noise, a sine of a 1/3-octave frequency). Opened modally from Setting/Test Tone.
class TfmTest : public DialogShell {
    Q_OBJECT
public:
    explicit TfmTest(LUnitControl& model, DialogServices& services, CommandSink& sink,
                     QWidget* parent = nullptr);

    QRadioButton* rbAnalogIn;   // Tag 0
    QRadioButton* rbPinkNoise;  // Tag 1
    QRadioButton* rbWhiteNoise; // Tag 2
    QRadioButton* rbSineWave;   // Tag 3
    QComboBox* cbSineFreq;      // the 31 sine frequencies, selection only
    BitmapButton* bnExit;

    // Shows a mode from the model without sending anything: the mode's radio button, and
    // for the sine its frequency. A mode or index without a control changes nothing.
    void ShowTestMode(int mode, int sineIndex);

    // Captions; the mode and the sine frequency in effect, from the model, sending nothing.
    void FormShow() override;

    // All four radio buttons: sends the mode with the selected sine index, stores both and
    // updates the main window's indicator. Nothing while the views are filled from the model.
    void rbAnalogInClick(int tag);
    // A frequency chosen: selects the sine (sending its mode first when it was not selected),
    // then sends the sine with that frequency, stores it and updates the indicator.
    void cbSineFreqSelect(int index);
    void bnExitClick();

private:
    void selectMode(int mode, int index);

    LUnitControl& model_;
    DialogServices& services_;
    CommandSink& sink_;
};

extern TfmTest* fmTest;
