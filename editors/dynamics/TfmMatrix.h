#pragma once
#include "editors/EditorWindow.h"

// The routing window: which inputs feed each output, with the outputs' level meters and
// limit lamps.
class TfmMatrix : public EditorWindow {
    Q_OBJECT
public:
    explicit TfmMatrix(QWidget* parent = nullptr);

    // The level bar pbLevelOut<n> of output channel 2..7, from its level in dB; other
    // channels are ignored.
    void ShowLevel(int channel, float levelDb);
    // The limit lamp pbLimitOut<n> of output channel 2..7; other channels are ignored.
    void ShowLimit(int channel, float value);
};

extern TfmMatrix* fmMatrix;
