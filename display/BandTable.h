#pragma once

// The band parameter table without its widgets: per band the frequency, gain and Q
// positions on the editors' code grids, the type selection and the bypass flag,
// with the conversions to Hz, dB and Q, the texts the rows show, the current-row
// highlight, the layout, the typed-input rules and the synchronous change event.
//
// The EQ editors use it as their band store: every setter ends with Change(), which
// calls the change handler before the setter returns (a setter called from the
// handler fires it again, nested). The widget components (TMyPEQAllpass and its
// variants) show this state; the differences between the variants are the rules.

#include "display/ResponseConstants.h"

#include <functional>
#include <string>
#include <vector>

struct BandTableRules {
    enum class FreqRounding { TwoDecimals, ThreeSignificant, Shortest };
    enum class NumberText { Fixed, Shortest };
    enum class QText { Fixed2, ThreeSignificant };
    enum class EqParamGain { Hundredths, HalfDbTruncated };
    enum class TypedGain { FixedTenths, ShortestTenths, HalfDb };

    int rows = 50;      // rows built; also the most ChannelNumber can be
    int gainSteps = 10; // gain positions per dB
    FreqRounding freqRounding = FreqRounding::TwoDecimals;
    NumberText gainText = NumberText::Fixed; // setter texts: "%1.1fdB" or shortest + "dB"
    QText qText = QText::Fixed2;
    EqParamGain eqParamGain = EqParamGain::Hundredths;
    TypedGain typedGain = TypedGain::FixedTenths;
    bool singlePrecision = false; // setters take 32-bit floats
    bool setQFiresChange = true;
    bool channelNumberFiresChange = true; // otherwise SetChannelNumber repaints
    bool recolourBypass = true;           // Change colours the bypass buttons
    bool bypassCheckBox = false;
    bool hasHighlight = true; // PrevIndex, SetNowIndex and the green row
    bool typedAllowsComma = true;
    bool typedQLimits = true;  // Q text limited to 0.4..128 on focus loss
    bool simpleLayout = false; // the plain table with visible spinners
    std::vector<std::string> typeNames;
    std::string bypassCaption;
    std::vector<ColorBgr> rowColors; // row-number colours, repeated past the end

    static BandTableRules allpass();
    static BandTableRules gain();
    static BandTableRules hpLp();
    static BandTableRules type8();
    static BandTableRules simple();
};

struct BandRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const BandRect&) const = default;
};

// What one row shows.
struct BandRow {
    int frequencyPosition = 0; // frequency code − 170
    int gainPosition = 0;      // gain / unit
    int qPosition = 0;         // Q code
    bool bypass = false;
    std::vector<std::string> typeItems;
    int typeIndex = -1; // selected item, −1 for none
    std::string frequencyText;
    std::string qText;
    std::string gainText;
    ColorBgr editColor = 0; // font colour of the three edits
    ColorBgr editBackColor = 0xFFFFFF;
    ColorBgr bypassColor = 0xFFFFFF;
    std::string bypassCaption;
    bool visible = true;
    BandRect label, frequencyEdit, qEdit, gainEdit, typeList, bypassButton;
    BandRect frequencySpin, qSpin, gainSpin; // placed only in the plain table
};

class BandTable {
public:
    static constexpr ColorBgr BypassOnColor = 0x8080FF;  // light red
    static constexpr ColorBgr HighlightColor = 0x00B000; // green
    static constexpr int EditHeight = 21;                // own height of an edit, px
    static constexpr int LabelHeight = 20;               // own height of a row-number label, px
    static constexpr int HiddenTop = 10000;              // where rows out of use are moved
    static constexpr double MaxGainDbTyped = 12.0;       // typed gains are limited to ±12 dB

    explicit BandTable(BandTableRules rules = BandTableRules::allpass());

    const BandTableRules& rules() const { return rules_; }

    // ---- band values (band 0..rows − 1; other bands are ignored, reading 0) ----
    double GetFreqValue(int band) const;
    double GetGainValue(int band) const;
    double GetQValue(int band) const;
    int GetTypeValue(int band) const;
    bool GetBypassValue(int band) const;
    void SetFreqValue(int band, double hz);
    void SetGainValue(int band, double db);
    void SetQValue(int band, double qCode);
    void SetTypeValue(int band, int type);
    void SetBypassValue(int band, bool bypass);
    void SetEqParamValue(int band, double hz, double qCode, double db, int type, bool bypass);

    void SetNowIndex(int band);
    int GetNowIndex() const { return nowIndex_; }
    int GetPrevIndex() const { return prevIndex_; }
    int GetChannelNumber() const { return channelNumber_; }
    void SetColor(int row, ColorBgr color);
    void ChangeLanguage();
    void Change();

    // ---- properties ----
    void SetChannelNumber(int value);
    void SetUpdownVisable(bool value);
    void SetTitleVisable(bool value);
    void SetTopBottomSpace(int value);
    void SetLabelColor(ColorBgr value);
    void SetEditBackColor(ColorBgr value);
    void SetBypassBackColor(ColorBgr value);
    bool GetUpdownVisable() const { return updownVisable_; }
    bool GetTitleVisable() const { return titleVisable_; }
    int GetTopBottomSpace() const { return topBottomSpace_; }
    ColorBgr GetLabelColor() const { return labelColor_; }
    ColorBgr GetEditBackColor() const { return editBackColor_; }
    ColorBgr GetBypassBackColor() const { return bypassBackColor_; }
    double LastFrequency() const { return lastFrequency_; }
    double LastGain() const { return lastGain_; }
    ColorBgr NormalColor() const { return normalColor_; }

    // The synchronous change event; Change() does nothing while it is empty.
    std::function<void()> onChange;
    // Called after a row's shown state changed (−1: every row), so a view can follow.
    std::function<void(int row)> onRowShown;

    // ---- window and layout ----
    // Fills the type lists of the rows in use (once; done on first need).
    void CreateWnd();
    bool windowCreated() const { return created_; }
    void setSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // Lays the table out again when its size differs from the last layout.
    void RePaint();
    const BandRow& row(int r) const { return rows_[static_cast<std::size_t>(r)]; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    ColorBgr rowNumberColor(int r) const;
    const std::vector<std::string>& captions() const { return captions_; }
    const std::vector<BandRect>& captionRects() const { return captionRects_; }
    bool captionsVisible() const { return titleVisable_ || rules_.simpleLayout; }
    int columnWidth() const { return columnWidth_; }
    int rowHeight() const { return rowHeight_; }

    // ---- the table's own input (never used by the editors) ----
    // Each returns false when the text was refused (the stored value is shown again).
    bool frequencyTyped(int row, const std::string& text);
    bool qTyped(int row, const std::string& text, bool focusLost);
    bool gainTyped(int row, const std::string& text);
    void typeSelected(int row, int index);
    void bypassClicked(int row);
    void editMouseDown(int row);
    enum class Spinner { Frequency, Q, Gain };
    void spinnerClicked(int row, Spinner which, int position);

private:
    bool valid(int band) const { return band >= 0 && band < static_cast<int>(rows_.size()); }
    BandRow& at(int band) { return rows_[static_cast<std::size_t>(band)]; }
    double arg(double v) const;
    void storeFrequency(int band, double hz);
    void storeQ(int band, double qCode);
    void selectType(BandRow& r, int type);
    std::string gainTextOf(double db) const;
    std::string qTextOf(int qPosition) const;
    void markRow(int row);
    void shown(int row);
    void placeControls(bool atConstruction);
    void placeSimple(bool relayout);
    std::string storedGainText(int gainPosition) const;

    BandTableRules rules_;
    std::vector<BandRow> rows_;
    std::vector<std::string> captions_;
    std::vector<BandRect> captionRects_;
    std::vector<std::string> typeNames_; // empty until the window is created
    std::string bypassCaption_;
    double lastGain_ = 0.0;
    double lastFrequency_ = 1000.0;
    bool titleVisable_ = false;
    bool updownVisable_ = false;
    int topBottomSpace_ = 15;
    int channelNumber_ = 50;
    ColorBgr labelColor_ = 0;
    ColorBgr editBackColor_ = 0;
    ColorBgr bypassBackColor_ = 0;
    int width_ = 490;
    int height_ = 420;
    int laidOutWidth_ = 490;
    int laidOutHeight_ = 420;
    int columnWidth_ = 0;
    int rowHeight_ = 0;
    int nowIndex_ = 0;
    int prevIndex_ = 0;
    ColorBgr normalColor_ = 0;
    bool created_ = false;
};
