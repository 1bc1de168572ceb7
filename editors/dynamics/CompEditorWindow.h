#pragma once
#include "editors/dynamics/DynamicsEditorWindow.h"
#include "services/DynamicsParams.h"

#include <array>

// The six compressor editor windows, one per output.
enum class CompWindowId { Out1, Out2, Out3, Out4, Out5, Out6 };

// What differs between the compressor windows.
struct CompWindowSpec {
    const char* objectName;
    int channel;        // 2..7 = Out1..Out6
    const char* suffix; // appended to the caption
    bool headUnit;      // holds the hidden lbHeadUnit header label
};

constexpr std::array<CompWindowSpec, 6> CompWindowTable{{
    {"fmCompOut1", 2, " : Out1", true},
    {"fmCompOut2", 3, " : Out2", false},
    {"fmCompOut3", 4, " : Out3", true},
    {"fmCompOut4", 5, " : Out4", true},
    {"fmCompOut5", 6, " : Out5", true},
    {"fmCompOut6", 7, " : Out6", true},
}};

constexpr const CompWindowSpec& compWindowSpec(CompWindowId id) {
    return CompWindowTable[static_cast<int>(id)];
}

// The one implementation of the compressor windows; each output's window is this class with
// its row of CompWindowTable. Every change goes through the SetCompParam service (one
// CM_MCS_COMP frame of the whole record) and marks the output's link group.
class CompEditorWindow : public DynamicsEditorWindow {
    Q_OBJECT
public:
    // Parameter indexes of the window (threshold first), and the setter's numbers.
    using Param = CompParam::Param;
    using enum CompParam::Param;

    CompEditorWindow(const CompWindowSpec& family, LUnitControl& model, EditorServices& services,
                     QWidget* parent = nullptr);

    const CompWindowSpec& Family() const { return family_; }

    // Shows the output's CompressorRecord: threshold, ratio, knee, attack, release, then the
    // curve. Bars that move store and send (nothing under BulkUpdate) and mark the group.
    void LoadFromModel(LUnitControl* model) override;
    void DrawTransferCurve() override;

    // The output level meter (pbLevel), from the output's level in dB.
    void ShowLevel(float levelDb);
    // The limit lamp (pbLimit): 0 off, 100 lit.
    void ShowLimit(float value);

protected:
    void store(int paramNumber, int position) override;

private:
    const CompWindowSpec& family_;
};
