#pragma once
#include "editors/EditorWindow.h"

class BitmapButton;

// The routing window: which inputs feed each output, with the outputs' level meters and
// limit lamps. Per output n (1..6): rzbAMatrixOut<n> ("In A", tag 0 = bit 0 of the matrix
// word) and rzbBMatrixOut<n> ("In B", tag 1 = bit 1), two independent toggles;
// pbLevelOut<n> and pbLimitOut<n>.
class TfmMatrix : public EditorWindow {
    Q_OBJECT
public:
    explicit TfmMatrix(LUnitControl& model, EditorServices& services, QWidget* parent = nullptr);

    // Sets the twelve toggles from the outputs' matrix words; stores and sends nothing.
    void LoadFromModel(LUnitControl* model) override;
    // Captions, and the toggles from the model.
    void FormShow() override;

    // The level bar pbLevelOut<n> of output channel 2..7, from its level in dB; other
    // channels are ignored.
    void ShowLevel(int channel, float levelDb);
    // The limit lamp pbLimitOut<n> of output channel 2..7; other channels are ignored.
    void ShowLimit(int channel, float value);

    // The click of both toggles of output channel 2..7 (sender already toggled): sets or
    // clears the sender's bit of the model's word and stores and sends the word.
    void rzbAMatrixOutClick(int channel, BitmapButton* sender);
};

extern TfmMatrix* fmMatrix;
