#pragma once
#include "editors/EditorWindow.h"
#include "editors/dynamics/DynamicsEntry.h"
#include "platform/UpDown.h"

#include <span>
#include <string>

class EditBox;
class LevelBar;
class TrackBar;
class XYPlot;

// One value of a dynamics window: the track bar that holds it, the box that shows it, the
// spin that steps it, and how the box reads typed text.
struct DynamicsParam {
    const char* bar;            // track bar (the threshold's is the visible slider)
    const char* box;            // value box
    const char* spin = nullptr; // spin arrows; nullptr for the threshold
    const char* label =
        nullptr; // caption label (captioned by ApplyLanguage); nullptr for the threshold
    const char* unitLabel = nullptr; // unit label beside the box; nullptr for the threshold
    const char* unitText = nullptr;
    int min, max; // track-bar range
    int pageSize;
    int designPosition;
    const char* designText; // the box's text before the first load
    DynamicsEntry::BoxRule rule;
    int paramNumber; // parameter number of the main window's setter
    bool digitsOnly; // the box takes digit keystrokes only
    bool redraws;    // a spin press or typed value redraws the curve itself
};

// What the compressor and gate windows share: a threshold slider with its box and meters,
// hidden track bars with value boxes and spin arrows for the other values, and the transfer
// plot. A bar's change stores the value through the window's setter and marks the link
// group; a spin press steps the bar under Updating; a typed value is read by its box's rule
// and committed by setting the bar's position. The threshold is the first parameter.
class DynamicsEditorWindow : public EditorWindow {
    Q_OBJECT
public:
    // Draws both plot channels from the current bar positions.
    virtual void DrawTransferCurve() = 0;

    // The controls by parameter index (nullptr when missing).
    TrackBar* bar(int index) const;
    EditBox* box(int index) const;
    UpDown* spin(int index) const;
    XYPlot* plot() const { return plot_; }

    // The handlers, by parameter index: a bar's change, a spin's request, a box's commit.
    void barChange(int index);
    void spinChangingEx(int index, UpDown::Direction direction);
    void boxCommit(int index);

protected:
    struct Look {
        const char* plot;       // the plot's name
        int plotWidth;          // px
        const char* group;      // the parameter panel's name
        const char* inputLabel; // axis captions
        const char* outputLabel;
        const char* thresholdLabel;
        bool limitLamp;   // a limit lamp and its frame above the level meter
        bool outputMeter; // colours of an output meter, else of an input meter
        bool headUnit;    // the hidden header label below the client area
        int firstRowTop;  // px, top of the first value row's caption in the panel
    };

    DynamicsEditorWindow(const char* objectName, const char* captionKey, const char* suffix,
                         std::span<const ControlCaption> captions,
                         std::span<const DynamicsParam> params, const Look& look,
                         LUnitControl& model, EditorServices& services, QWidget* parent);

    // Stores a value through the main window and marks the link group.
    virtual void store(int paramNumber, int position) = 0;

    // Loads one bar from the model (its change handler runs when it moves); returns the
    // position the bar then holds.
    int loadBar(int index, int position);
    void setBoxText(int index, const std::string& text);
    LevelBar* meter(const char* name) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildThreshold(QWidget* group, const Look& look);
    void buildRow(QWidget* group, int index, int row);

    std::span<const DynamicsParam> params_;
    XYPlot* plot_ = nullptr;
};
