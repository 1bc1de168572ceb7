#pragma once
#include "editors/EditorWindow.h"

#include <array>

// The two noise-gate editor windows, one per input.
enum class GateWindowId { InA, InB };

// What differs between the gate windows.
struct GateWindowSpec {
    const char* objectName;
    int channel;        // 0 InA, 1 InB
    const char* suffix; // appended to the caption
};

constexpr std::array<GateWindowSpec, 2> GateWindowTable{{
    {"fmGateInA", 0, " : InA"},
    {"fmGateInB", 1, " : InB"},
}};

constexpr const GateWindowSpec& gateWindowSpec(GateWindowId id) { return GateWindowTable[static_cast<int>(id)]; }

// The one implementation of the gate windows; each input's window is this class with its
// row of GateWindowTable.
class GateEditorWindow : public EditorWindow {
    Q_OBJECT
public:
    GateEditorWindow(const GateWindowSpec& spec, QWidget* parent = nullptr);

    const GateWindowSpec& Spec() const { return spec_; }

    // The input level meter (pbLevel), from the input's level in dB.
    void ShowLevel(float levelDb);

private:
    const GateWindowSpec& spec_;
};
