#pragma once
#include "editors/EditorWindow.h"
#include "editors/dynamics/DelayUnits.h"

#include <QPoint>

class EditBox;
class QLabel;
class TrackBar;

// What differs between the output and the input delay window.
struct DelayWindowSpec {
    const char* objectName;
    QSize clientSize;
    const char* captionKey; // a "SID_" key, or a fixed caption
    std::span<const ControlCaption> captions;
    const char* side;  // name part after the prefix: "Out" or "In"
    char firstRowChar; // row r is named side + (firstRowChar + r)
    int rows;          // rows laid out
    int activeRows;    // rows with a channel behind them; the others are inert
    int firstChannel;  // channel of row 0
    DelayUnits::Scale scale;
    bool guardedMirror;            // Updating is set while mirroring (it always is while loading)
    std::span<const int> boxLefts; // px, left of each row's group box
    std::span<const int> pictureTops;         // px, top of each row's delay picture
    std::span<const char* const> rowCaptions; // bottom label of each row's box
    std::span<const char* const> gainLabelNames;
    int lineLeft;   // px, delay lines on the hidden panel
    int lineWidth;  // px
    int lineHeight; // px
};

// The one implementation of the delay windows: one row per channel with a vertical slider
// holding the delay word and three boxes showing it in ms, m and ft, and a hidden panel of
// delay lines whose picture can be dragged to set the delay. Every change is stored through
// the model's SetDelay and shown at once on the other rows of the channel's link group.
class DelayEditorWindow : public EditorWindow {
    Q_OBJECT
public:
    DelayEditorWindow(const DelayWindowSpec& family, LUnitControl& model, EditorServices& services,
                      QWidget* parent = nullptr);

    const DelayWindowSpec& Family() const { return family_; }

    int Dragging = 0; // 1 from a press on a delay picture until the next release on a line

    // Shows the delays of the rows' channels from model under Updating: no slider handler
    // runs, so loading writes nothing back (a word beyond the slider's range stays stored as
    // read) and sends nothing.
    void LoadFromModel(LUnitControl* model) override;
    // Captions, and the delays from the model: a value typed and left without Return when
    // the window closed is not shown, nor taken when the box is left later.
    void FormShow() override;
    // Brings the other rows of row r's link group to position p, picture at left.
    void MirrorDelay(int row, int p, int left);

    // The handlers, shared by all rows; the row is the control's tag.
    void isDelayChange(TrackBar* slider);
    void edDelayCommit(EditBox* edit, DelayUnits::Unit unit);
    void lbDelayLineMouseDown(QLabel* line, QPoint at);
    void lbDelayLineMouseMove(QLabel* line, QPoint at);
    void lbDelayLineMouseUp(QLabel* line);

    // The name of a row's control: prefix + side + row character ("edDelayMsOut3").
    QString rowName(const char* prefix, int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRow(int row);
    void buildLine(QWidget* panel, int row);
    // Steps shared by the change handler, the mirror and the load: picture and time label
    // places, the three texts, the time label caption and the dashes.
    void showRow(int row, int p);
    TrackBar* slider(int row) const;
    // The link group of row's channel as row bits; a group that does not hold the row's own
    // bit is taken as the row alone, so mirroring never moves an unrelated row.
    int mirrorRows(int row) const;

    const DelayWindowSpec& family_;
    int mirrorDepth_ = 0; // nesting of the output slider handler through the mirror
};
