#pragma once
#include <QString>

#include <optional>
#include <string_view>

// The gain strips' scales, without a window. A fader position p runs from -280 to 120:
// 0.1 dB steps from +12.0 dB down to -20.0 dB (p = -200), then 0.5 dB steps down to
// -60.0 dB (p = -280). The model's gain word is p + 280 (0..400, 280 = 0 dB).
namespace GainStrip {

constexpr int FaderMin = -280;                   // position of -60.0 dB
constexpr int FaderMax = 120;                    // position of +12.0 dB
constexpr int FaderPageSize = 6;                 // positions per page step
constexpr int FineStepLimit = -200;              // lowest position of the 0.1 dB scale (-20.0 dB)
constexpr int GainWordMax = FaderMax - FaderMin; // 400

// p held within FaderMin..FaderMax.
int clampPosition(int p);
// The gain word a fader position sends (CM_MCS_GAIN) and stores: clamped p + 280.
int gainWordFromPosition(int p);
// The fader position that shows a gain word of the model, clamped to the fader's range.
int positionFromGainWord(int word);

// The gain of p in tenths of a dB (exact): 120 at p = 120, -205 at p = -201, -600 at -280.
int gainTenths(int p);
// The gain of p in dB.
double positionToDb(int p);
// The strip's text of p: "+0.0dB", "-20.0dB", "-20.5dB", "-60.0dB"; '.' in every locale.
QString gainText(int p);

// The fader position asked for by typed text (narrow text, '.' as decimal separator in
// every locale), before the fader clamps it: "-25.7dB" gives -211, "15" gives 150.
// nullopt when the text is refused (empty, "-", ".", a character other than digits,
// '.', '-', '+', two points, two minus signs, a point without a digit after it, or
// text that is no number).
std::optional<int> typedGainPosition(std::string_view text);

// What the strip does with typed text while the fader stands at currentPosition: the
// position to set on the fader (which clamps it and raises its change event), or
// nullopt when the text is refused or asks for the current position; then the edit shows
// gainText(currentPosition) again, the caret moves to the end and nothing is sent.
std::optional<int> typedGainChange(std::string_view text, int currentPosition);

} // namespace GainStrip
