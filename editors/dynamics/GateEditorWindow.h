#pragma once
#include "editors/dynamics/DynamicsEditorWindow.h"
#include "services/DynamicsParams.h"

#include <array>

// The two noise-gate editor windows, one per input.
enum class GateWindowId { InA, InB };

// What differs between the gate windows.
struct GateWindowSpec {
    const char* objectName;
    int channel;        // 0 InA, 1 InB
    const char* suffix; // appended to the caption
    bool limitLamp;     // an unused limit lamp and meter frame beside the level meter
};

constexpr std::array<GateWindowSpec, 2> GateWindowTable{{
    {"fmGateInA", 0, " : InA", false},
    {"fmGateInB", 1, " : InB", true},
}};

constexpr const GateWindowSpec& gateWindowSpec(GateWindowId id) {
    return GateWindowTable[static_cast<int>(id)];
}

// The one implementation of the gate windows; each input's window is this class with its
// row of GateWindowTable. Every change goes through the SetGateParam service (one CM_MCS_GATE
// frame of the whole record) and marks the input's link group.
class GateEditorWindow : public DynamicsEditorWindow {
    Q_OBJECT
public:
    // Parameter indexes of the window (threshold first), and the setter's numbers.
    using Param = GateParam::Param;
    using enum GateParam::Param;

    GateEditorWindow(const GateWindowSpec& family, LUnitControl& model, EditorServices& services,
                     QWidget* parent = nullptr);

    const GateWindowSpec& Family() const { return family_; }

    // Shows the input's GateRecord: threshold, attack, release, hold, then the curve. Bars
    // that move store and send (nothing under BulkUpdate) and mark the group.
    void LoadFromModel(LUnitControl* model) override;
    void DrawTransferCurve() override;

    // The input level meter (pbLevel), from the input's level in dB.
    void ShowLevel(float levelDb);

protected:
    void store(int paramNumber, int position) override;

private:
    const GateWindowSpec& family_;
};
