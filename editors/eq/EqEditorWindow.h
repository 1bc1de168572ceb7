#pragma once
#include "device/ChannelLayout.h"
#include "device/CommandSink.h"
#include "editors/EditorWindow.h"
#include "editors/eq/EqEntry.h"
#include "services/EditorServices.h"

#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BitmapButton;
class EditBox;
class LMyFFTDrawPhase;
class Plot;
class PlotControlTarget;
class QComboBox;
class QLabel;
class QRadioButton;
class QTimer;
class TMyPEQAllpass;
class UpDown;

// The eight EQ and crossover editor windows, one per channel.
enum class EqWindowId { InA, InB, Out1, Out2, Out3, Out4, Out5, Out6 };

// What differs between the EQ windows.
struct EqWindowSpec {
    const char* objectName;
    int channel;            // 0 InA, 1 InB, 2..7 Out1..Out6
    const char* captionKey; // the caption's text key
    const char* suffix;     // appended to the caption
    int clientHeight;       // px; every window is EqClientWidth wide
    // Showing the window applies the current language; the others keep their layout texts
    // until the first language switch.
    bool showAppliesLanguage;
    // The band commit draws the sum curve in the channel's own palette colour (the other
    // redraws always use colour 0).
    bool commitSumInChannelColour;

    // What follows from the channel: its PEQ bands (5 on an input, 7 on an output), its bit
    // in its side's whole-EQ bypass word, and the bits of its side a link group can hold.
    constexpr int bands() const { return ChannelLayout::bandCount(channel); }
    constexpr int bypassBit() const { return ChannelLayout::sideBit(channel); }
    constexpr int sideMask() const { return ChannelLayout::sideMask(channel); }
};

constexpr int EqClientWidth = 759; // px

constexpr std::array<EqWindowSpec, 8> EqWindowTable{{
    {.objectName = "fmPeqInA",
     .channel = 0,
     .captionKey = "SID_IN_PEQ",
     .suffix = " : InA",
     .clientHeight = 519,
     .showAppliesLanguage = true,
     .commitSumInChannelColour = false},
    {.objectName = "fmPeqInB",
     .channel = 1,
     .captionKey = "SID_IN_PEQ",
     .suffix = " : InB",
     .clientHeight = 519,
     .showAppliesLanguage = true,
     .commitSumInChannelColour = false},
    {.objectName = "fmPeqOut1",
     .channel = 2,
     .captionKey = "SID_OUT_PEQ",
     .suffix = " : Out1",
     .clientHeight = 520,
     .showAppliesLanguage = false,
     .commitSumInChannelColour = true},
    {.objectName = "fmPeqOut2",
     .channel = 3,
     .captionKey = "SID_OUT_PEQ",
     .suffix = " : Out2",
     .clientHeight = 520,
     .showAppliesLanguage = false,
     .commitSumInChannelColour = true},
    {.objectName = "fmPeqOut3",
     .channel = 4,
     .captionKey = "SID_OUT_PEQ",
     .suffix = " : Out3",
     .clientHeight = 520,
     .showAppliesLanguage = true,
     .commitSumInChannelColour = false},
    {.objectName = "fmPeqOut4",
     .channel = 5,
     .captionKey = "SID_OUT_PEQ",
     .suffix = " : Out4",
     .clientHeight = 520,
     .showAppliesLanguage = false,
     .commitSumInChannelColour = true},
    {.objectName = "fmPeqOut5",
     .channel = 6,
     .captionKey = "SID_OUT_PEQ",
     .suffix = " : Out5",
     .clientHeight = 520,
     .showAppliesLanguage = true,
     .commitSumInChannelColour = false},
    {.objectName = "fmPeqOut6",
     .channel = 7,
     .captionKey = "SID_OUT_PEQ",
     .suffix = " : Out6",
     .clientHeight = 520,
     .showAppliesLanguage = true,
     .commitSumInChannelColour = false},
}};

constexpr const EqWindowSpec& eqWindowSpec(EqWindowId id) {
    return EqWindowTable[static_cast<int>(id)];
}

// The one implementation of the EQ editor windows; each channel's window is this class
// with its row of EqWindowTable.
//
// Every band edit takes one path: a handler writes the new value into the hidden band table
// peqPeq, whose change event (peqPeqChange) applies the Q rule, redraws the band, stores it
// in the model for the link group (which sends one frame for this channel) and marks the
// linked windows. Redraws after an edit are deferred to one-shot 1 ms timers, which draw
// once with the values written last; a band redraw whose inputs equal those of the last
// one, with nothing drawn on the plot since, is skipped.
//
// The window is built hidden at start-up and may stay hidden for the whole run, so it holds
// no plot (neither the control with its pages nor the curves) until it is first shown. A
// LoadFromModel while the window is hidden fills the controls only and marks the plot stale;
// the next show computes and draws the plot from what the controls hold. Edits while the
// plot is stale store and mark as always and leave the drawing to that show.
class EqEditorWindow : public EditorWindow {
    Q_OBJECT
public:
    // The window sends the reset and whole-EQ bypass frames itself, through sink.
    EqEditorWindow(const EqWindowSpec& family, LUnitControl& model, CommandSink& sink,
                   EditorServices& services, QWidget* parent = nullptr);
    ~EqEditorWindow() override;

    // The work every EQ window's first show would otherwise do first for the whole program,
    // in steps short enough to run one at a time while the program is idle: the response grid,
    // the plot's widest-number measurements, and the first use of the fonts of the plot and of
    // this window's controls (their engines and glyphs). Nothing of it is this window's own: its
    // plot is not built and no curve is computed, so it may run while the window is hidden.
    std::vector<std::function<void()>> SharedDrawingSteps();

    const EqWindowSpec& Family() const { return family_; }
    int BandCount() const { return family_.bands(); }
    bool IsInput() const { return ChannelLayout::isInput(family_.channel); }

    // ---- the window (members in their documented order) ----
    // Curves 0..6 bands, 10/11 crossover totals, 12 sum; null until the window is first shown.
    std::unique_ptr<Plot> CurvePlot;
    int DragBlock = 0;     // marker being dragged: -1 none; 0 until FormCreate
    double PendGain = 0.0; // the band waiting for tmMouseEqCurve
    int PendType = 0;
    int PendBand = 0;
    float PendQ = 0.0f;
    float PendFreq = 0.0f;
    int PendBypass = 0;
    int PendIsHp = 0;          // the crossover side waiting for tmHpLpCurve: 1 high-pass
    int PendXoverType = 0;     // its crossover type 0..20
    float PendXoverFreq = 0.f; // its frequency, apart from the band's

    // DragBlock := -1, Channel := the family's. The plot (CurvePlot, in the magnitude mode,
    // and its control) is created when the window is first shown.
    void FormCreate();
    // The caption, the texts of the window's labels and buttons, and its band-type list
    // (the selected type survives the rebuilt list).
    void ApplyLanguage() override;
    // Fills the window from the model under Updating: bands, bypass banner, crossover,
    // curves; ends with band 1 selected. Stores and sends nothing. While the window is
    // hidden only the controls are filled; the plot is drawn at the next show.
    void LoadFromModel(LUnitControl* model) override;

    // ---- bands ----
    void rzbEq1Click(BitmapButton* sender);
    void cbPeqBandChange();
    void cbPeqTypeChange();
    void rzbBypassClick();
    // The commit of the band table's current band: the Q rule, the drawing, the store.
    void peqPeqChange();
    void ShowBand(int band, int freqCode, int gainCode, int qCode, int type, bool bypass);
    void ShowFreqGain(int freqCode, int gainCode);
    void QueueBandRedraw();
    void tmMouseEqCurveTimer();
    void DrawBandCurves();

    // ---- typed values, spins and the nudge keys ----
    void edPeqFrequencyCommit();
    void edPeqGainCommit();
    void edPeqQCommit();
    void udPeqFrequencyChangingEx(int direction);
    void udPeqGainChangingEx(int direction);
    void udPeqQChangingEx(int direction);
    void edFocusKeyDown(int key);

    // ---- crossover ----
    // One side's total from its type and corner frequency, and its handle on the 0 dB line.
    void CalcHpLpCurve(bool isHighPass, int type, double hz, int firstCurve);
    // One side recomputed from the model, then the sum.
    void DrawHpCurve();
    void DrawLpCurve();
    void tmHpLpCurveTimer();
    void edLowFrequencyCommit();
    void edUpFrequencyCommit();
    void udLowFrequencyChangingEx(int direction);
    void udUpFrequencyChangingEx(int direction);
    void cbLowTypeChange();
    void cbUpTypeChange();

    // ---- the plot: mouse, view, parameter display, whole-EQ bypass ----
    void fftDrawMouseDown(int button, unsigned shift, int x, int y);
    void fftDrawMouseMove(unsigned shift, int x, int y);
    void fftDrawMouseUp();
    void rbShowGainClick();
    void rbShowPhaseClick();
    void vrbEqShowAllClick();
    void vrbEqBypassClick();
    QPoint LastMousePos{0, 0}; // the last mouse move the plot reported and the window handled

    // ---- bypass banner and reset ----
    void DrawBypassBanner(bool bypassed);
    void vrbEqResetClick();
    // Puts every band back to its factory band: per band, last to first, a factory frame
    // that is always queued, then the commit's stored (coalescing) frame; selects band 1.
    virtual void ResetEq();

    // How often the plot was drawn: whole plots (a load or a show of a stale plot) and band
    // redraws (a skipped one is not counted).
    struct PlotDraws {
        int whole = 0;
        int band = 0;
    };
    const PlotDraws& PlotDrawCount() const { return plotDraws_; }

    // The controls, for the main window and the tests; the plot is null until the first show.
    LMyFFTDrawPhase* fftDraw() const { return fftDraw_; }
    TMyPEQAllpass* peqPeq() const { return peqPeq_; }
    BitmapButton* bandSelector(int band) const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The inputs of one band redraw; with the same inputs and nothing drawn on the plot
    // since, the plot would come out the same. The sum's colour index is no input: the sum
    // curve keeps the colour of its first drawing.
    struct BandDraw {
        int band;
        double hz, db, q;
        int type;
        bool bypass;
        bool operator==(const BandDraw&) const = default;
    };

    void buildPlot();
    // Creates the plot control and the curves (once), in the view the radio buttons show.
    void ensurePlot();
    void applyViewLook(int mode);
    // True when the plot exists and shows the controls' state: drawing goes on as it comes.
    bool plotLive() const { return CurvePlot && !plotStale_; }
    // The whole plot from the controls and the model: banner, crossover, bands, the selected
    // band's highlight and the sum; run by the show of a stale plot.
    void refreshPlot();
    // sumColour: the colour index of the sum curve (it takes effect only at the plot's
    // first sum curve).
    void drawWholePlot(const CrossoverRecord& x, int sumColour);
    void drawBandCurves(int sumColour);
    // The colour index of the sum a band commit draws.
    int commitSumColour() const { return family_.commitSumInChannelColour ? Channel : 0; }
    // The band redraw of a commit and of the pending-band timer; skipped when its inputs
    // equal the last one's and the plot's drawing mark has not moved since.
    void drawBand(const BandDraw& d, int sumColour);
    // The band's marker and highlighted curve, the sum in the given colour and the plot page.
    void highlightBand(int band, double db, double q, int type, int sumColour);
    void buildBandColumn();
    void buildCrossoverRow();
    void buildBandTable();
    int selectedBand() const;
    void entryCommit(EditBox* box, int which);
    void spinStep(int which, int direction);
    // The step a spin's direction asks for (none for a request without direction).
    static EqEntry::Step stepOf(int direction);
    // The record a band commit stores, each code clamped to its range.
    static PeqBandRecord bandRecord(double hz, int gainCode, double q, int type);
    void setBandCurve(int band, double hz, double db, double q, int type, bool bypass);
    void crossoverCommit(bool isHighPass, const CrossoverRecord& record);
    void crossoverEntry(bool isHighPass);
    void crossoverStep(bool isHighPass, int direction);
    void crossoverTypeChange(bool isHighPass);
    void sideRedraw(bool isHighPass);
    void drawSide(bool isHighPass);
    void bandDrag(int band, double hz, double gain, int gainCode);
    void crossoverDrag(bool isHighPass, double hz);
    void showView(int mode);
    void markView(int mode);
    void markLinked();

    const EqWindowSpec& family_;
    std::unique_ptr<PlotControlTarget> target_;

    QLabel* lbFftParamIn_ = nullptr;
    QWidget* rzgFft_ = nullptr;
    LMyFFTDrawPhase* fftDraw_ = nullptr;
    BitmapButton* vrbEqShowAll_ = nullptr;
    QRadioButton* rbShowGain_ = nullptr;
    QRadioButton* rbShowPhase_ = nullptr;
    BitmapButton* vrbEqBypass_ = nullptr;
    BitmapButton* vrbEqReset_ = nullptr;
    QComboBox* cbPeqBand_ = nullptr;
    QComboBox* cbPeqType_ = nullptr;
    EditBox* edPeqFrequency_ = nullptr;
    EditBox* edPeqGain_ = nullptr;
    EditBox* edPeqQ_ = nullptr;
    UpDown* udPeqFrequency_ = nullptr;
    UpDown* udPeqGain_ = nullptr;
    UpDown* udPeqQ_ = nullptr;
    BitmapButton* rzbBypass_ = nullptr;
    EditBox* edFocus_ = nullptr;
    EditBox* edLowFrequency_ = nullptr;
    EditBox* edUpFrequency_ = nullptr;
    UpDown* udLowFrequency_ = nullptr;
    UpDown* udUpFrequency_ = nullptr;
    QComboBox* cbLowType_ = nullptr;
    QComboBox* cbUpType_ = nullptr;
    TMyPEQAllpass* peqPeq_ = nullptr;
    std::vector<BitmapButton*> rzbEq_;
    QTimer* tmMouseEqCurve_ = nullptr;
    QTimer* tmHpLpCurve_ = nullptr;

    bool plotStale_ = true; // the plot does not show the controls' state (or does not exist)
    int viewMode_ = 0;      // 0 magnitude, 1 phase: the view the radio buttons chose
    std::optional<BandDraw> lastBandDraw_;
    std::uint64_t lastBandDrawMark_ = 0; // the plot's drawing mark right after that redraw
    PlotDraws plotDraws_;

private:
    CommandSink& sink_;
};
