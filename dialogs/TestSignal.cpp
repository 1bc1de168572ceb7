/*
 * Turns the processor's signal mode and sine index into the indicator's text and visibility: the
 * analog input is hidden and the generators are shown.
 */
#include "dialogs/TestSignal.h"

namespace TestSignal {

std::optional<Indicator> indicatorFor(int mode, int sineIndex) {
    switch (mode) {
    case AnalogIn:
        return Indicator{"Analog Input", false};
    case PinkNoise:
        return Indicator{"Pink Noise", true};
    case WhiteNoise:
        return Indicator{"While Noise", true};
    case SineWave: {
        QString text = "Sine ";
        // An index outside 0..30 leaves the text as "Sine " alone.
        if (sineIndex >= 0 && sineIndex < SineFrequencies)
            text += QString::fromLatin1(ThirdOctaveNames[sineIndex]);
        return Indicator{text, true};
    }
    default:
        return std::nullopt;
    }
}

} // namespace TestSignal
