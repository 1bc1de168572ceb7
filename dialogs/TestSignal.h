#pragma once
#include <QString>

#include <optional>

// The processor's input signal: the analog inputs or one of its generators (PresetBlock
// word 600), and the sine generator's frequency (word 602, an index into ThirdOctaveNames).
namespace TestSignal {

constexpr int AnalogIn = 0;
constexpr int PinkNoise = 1;
constexpr int WhiteNoise = 2;
constexpr int SineWave = 3;
constexpr int Modes = 4;
constexpr int SineFrequencies = 31; // the 1/3-octave series 20 Hz .. 20 kHz
constexpr int NameCell = 8;         // bytes per name, NUL-padded

constexpr char ThirdOctaveNames[SineFrequencies][NameCell] = {
    "20Hz",  "25Hz",   "31.5Hz",  "40Hz",   "50Hz",    "63Hz",   "80Hz",    "100Hz",
    "125Hz", "160Hz",  "200Hz",   "250Hz",  "315Hz",   "400Hz",  "500Hz",   "630Hz",
    "800Hz", "1KHz",   "1.25KHz", "1.6KHz", "2KHz",    "2.5KHz", "3.15KHz", "4KHz",
    "5KHz",  "6.3KHz", "8KHz",    "10KHz",  "12.5KHz", "16KHz",  "20KHz",
};

// What the main window's test-signal indicator shows.
struct Indicator {
    QString text;
    bool visible = false;
};

// The indicator for a mode and sine index; nullopt for a mode the program does not know
// (the indicator then stays as it is). A sine index without a name shows "Sine " alone.
std::optional<Indicator> indicatorFor(int mode, int sineIndex);

} // namespace TestSignal
