#pragma once
#include "editors/EditorWindow.h"

#include <array>

// The eight EQ and crossover editor windows, one per channel.
enum class EqWindowId { InA, InB, Out1, Out2, Out3, Out4, Out5, Out6 };

// What differs between the EQ windows.
struct EqWindowSpec {
    const char* objectName;
    int channel;            // 0 InA, 1 InB, 2..7 Out1..Out6
    int bands;              // 5 on an input, 7 on an output
    const char* captionKey; // the caption's text key
    const char* suffix;     // appended to the caption
    int bypassBit;          // the window's bit in its side's whole-EQ bypass word
    int clientHeight;       // px; every window is EqClientWidth wide
};

constexpr int EqClientWidth = 759; // px

constexpr std::array<EqWindowSpec, 8> EqWindowTable{{
    {"fmPeqInA", 0, 5, "SID_IN_PEQ", " : InA", 0, 519},
    {"fmPeqInB", 1, 5, "SID_IN_PEQ", " : InB", 1, 519},
    {"fmPeqOut1", 2, 7, "SID_OUT_PEQ", " : Out1", 0, 520},
    {"fmPeqOut2", 3, 7, "SID_OUT_PEQ", " : Out2", 1, 520},
    {"fmPeqOut3", 4, 7, "SID_OUT_PEQ", " : Out3", 2, 520},
    {"fmPeqOut4", 5, 7, "SID_OUT_PEQ", " : Out4", 3, 520},
    {"fmPeqOut5", 6, 7, "SID_OUT_PEQ", " : Out5", 4, 520},
    {"fmPeqOut6", 7, 7, "SID_OUT_PEQ", " : Out6", 5, 520},
}};

constexpr const EqWindowSpec& eqWindowSpec(EqWindowId id) {
    return EqWindowTable[static_cast<int>(id)];
}

// The one implementation of the EQ editor windows; each channel's window is this class
// with its row of EqWindowTable.
class EqEditorWindow : public EditorWindow {
    Q_OBJECT
public:
    EqEditorWindow(const EqWindowSpec& family, QWidget* parent = nullptr);

    const EqWindowSpec& Family() const { return family_; }
    int BandCount() const { return family_.bands; }
    bool IsInput() const { return family_.channel < 2; }

    // The caption, the texts of the window's labels and buttons, and its band-type list
    // (the selected type survives the rebuilt list).
    void ApplyLanguage() override;
    // Puts every band of the channel back to its reset values.
    virtual void ResetEq();

private:
    const EqWindowSpec& family_;
};
