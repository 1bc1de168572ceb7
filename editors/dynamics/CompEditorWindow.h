#pragma once
#include "editors/EditorWindow.h"

#include <array>

// The six compressor editor windows, one per output.
enum class CompWindowId { Out1, Out2, Out3, Out4, Out5, Out6 };

// What differs between the compressor windows.
struct CompWindowSpec {
    const char* objectName;
    int channel;        // 2..7 = Out1..Out6
    const char* suffix; // appended to the caption
};

constexpr std::array<CompWindowSpec, 6> CompWindowTable{{
    {"fmCompOut1", 2, " : Out1"},
    {"fmCompOut2", 3, " : Out2"},
    {"fmCompOut3", 4, " : Out3"},
    {"fmCompOut4", 5, " : Out4"},
    {"fmCompOut5", 6, " : Out5"},
    {"fmCompOut6", 7, " : Out6"},
}};

constexpr const CompWindowSpec& compWindowSpec(CompWindowId id) { return CompWindowTable[static_cast<int>(id)]; }

// The one implementation of the compressor windows; each output's window is this class with
// its row of CompWindowTable.
class CompEditorWindow : public EditorWindow {
    Q_OBJECT
public:
    CompEditorWindow(const CompWindowSpec& spec, QWidget* parent = nullptr);

    const CompWindowSpec& Spec() const { return spec_; }

    // The output level meter (pbLevel), from the output's level in dB.
    void ShowLevel(float levelDb);
    // The limit lamp (pbLimit): 0 off, 100 lit.
    void ShowLimit(float value);

private:
    const CompWindowSpec& spec_;
};
