#pragma once
// Delay values of the delay windows without a window: the delay word (a slider position) in
// milliseconds, metres and feet, typed texts read back into a word, and the geometry of the
// delay lines. Includes no widget header.
#include <array>
#include <string>
#include <string_view>

namespace DelayUnits {

constexpr float SamplesPerMs = 48.0f;              // output delay word steps per millisecond
constexpr float DelaySoundSpeed = 343.5f;          // speed of sound, m/s
constexpr double FeetPerMetre = 3.2808;            // display factor metres -> feet
constexpr double MetresPerFoot = 0.30480370641307; // typed feet -> metres
constexpr double LargestMs = 680.0;                // ms, longest delay of either side
constexpr double LargestMetres = 233.58;           // m, LargestMs in metres
constexpr double LargestFeet = 766.329;            // ft, LargestMs in feet

enum class Unit { Ms, Metre, Foot };

// What differs between the output and the input delay word.
struct Scale {
    double samplesPerMs; // word steps per millisecond
    bool outputForm;     // outputs divide by the step rate, inputs multiply by its inverse
    int maxWord;         // largest word (680 ms)
};

constexpr Scale OutputScale{SamplesPerMs, true, 32640};
constexpr Scale InputScale{96.0, false, 65280};

// The word p in the unit, in floating point.
double positionToUnit(const Scale& scale, Unit unit, int p);
// The text a box shows for word p in its unit: "%4.3f", always with '.' as decimal point.
std::string formatPosition(const Scale& scale, Unit unit, int p);
// The time label of the delay line: the millisecond text followed by "ms".
std::string timeLabel(const Scale& scale, int p);

// The word of a typed value v in the unit, before rounding.
double stepValue(const Scale& scale, Unit unit, double v);
// s truncated toward zero, plus one when its fraction is above one half (one half goes down).
int roundStep(double s);

// What a delay box does with a typed text.
struct TypedDelay {
    enum Kind {
        Accept,    // set the slider to position
        Reject,    // show the current value again, caret to the end
        NotANumber // allowed characters but no number: nothing changes, the text stays
    } kind;
    int position = 0;
};

// Reads a typed text against the slider's current position: strips a trailing dB suffix,
// applies the signed-text test, clamps to 0..largest of the unit, rounds to a word and
// refuses the current position.
TypedDelay readTypedDelay(const Scale& scale, Unit unit, std::string_view text,
                          int currentPosition);

// ---- delay line geometry (pixels) ----
constexpr int PictureBaseLeft = 40; // picture left at word 0
constexpr int LineMargin = 90;      // line width minus the picture's travel
constexpr int DashPixels = 6;       // one '-' per this many pixels of travel

// Picture left for word p on a line of the given width.
int pictureLeft(int p, int lineWidth, int maxWord);
// The dashed line for a travel of `pixels` (none when negative).
std::string dashes(int pixels);
// Whether a press at (x, y) on the line grabs the picture.
bool inDragZone(int x, int y, int pictureLeftPx, int lineHeight);
// The travel a drag to x sets (may be negative).
int dragTravel(int x, int lineWidth);
// The word a drag to x sets: clamped below at 0 (the slider clamps above).
int dragPosition(int x, int lineWidth, int maxWord);

} // namespace DelayUnits

// The delay boxes' own typed-text rules; the unit suffixes and the numeric-text test are
// those of the dynamics boxes (DynamicsEntry).
namespace DelayText {

// False for "", "-", ".", a character outside "0123456789.-+", more than one '.' or '-'.
bool isSignedText(std::string_view text);
// The whole text as a decimal number (an optional leading sign), or false.
bool readDecimal(std::string_view text, double& value);

} // namespace DelayText
