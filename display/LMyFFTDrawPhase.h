#pragma once
#include "display/PlotScale.h"
#include "display/PlotTypes.h"
#include "display/TPaintPage.h"
#include "display/TPlotList.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;
class QPainterPath;

// The response plot of the EQ editors: curves over a logarithmic frequency grid with grid
// lines, axes, labels and optional titles, plus the overlays the editors place by band
// (markers, parameter texts, the translucent band fill, a free text, a marker line).
//
// Every screen area is drawn into an off-screen page (TPaintPage); a "copy" of a page asks
// Qt for a repaint of that area only, and the paint event puts the pages on the screen.
// The overlays are painted over the plot page at every copy, on the way to the screen and
// never into the page itself, so a translucent fill does not thicken with each copy.
// Anything drawn "at once" (DrawBlock, DrawParam, DrawCurveFill, DrawTextA, DrawLine) goes
// into the plot page and stays until the page is next cleared; a drawing the next clear
// would wipe before anything shows the page is not drawn at all (see holdDrawing).
//
// Property setters redraw at once only while AutoRedraw is on; a paint that Qt asks for
// on its own (show, expose, resize) always redraws everything.
class LMyFFTDrawPhase : public QWidget {
    Q_OBJECT
public:
    static constexpr int MarkerCount = 50;      // markers 0..49
    static constexpr int FillPoints = 4096;     // values kept for the band fill
    static constexpr int RightMarginWidth = 10; // pixels

    enum class Page { Plot, XLabel, YLabel, XTitle, YTitle, YTitleWork, RightMargin, Title, Coord };

    explicit LMyFFTDrawPhase(QWidget* parent = nullptr);
    ~LMyFFTDrawPhase() override;

    // ---- properties: read side -------------------------------------------------------
    bool AutoRedraw() const { return autoRedraw_; }
    PlotColor Color() const { return color_; }
    PlotColor AxisColor() const { return axisColor_; }
    TMyAxisStyle AxisStyle() const { return axisStyle_; }
    TMyAxisFormat XAxisFormat() const { return scale_.xFormat; }
    TMyAxisFormat YAxisFormat() const { return scale_.yFormat; }
    bool ShowXLabel() const { return showXLabel_; }
    bool ShowYLabel() const { return showYLabel_; }
    bool YAutoScale() const { return yAutoScale_; }
    bool XAutoScale() const { return xAutoScale_; }
    double YLabelScale() const { return yLabelScale_; }
    double YMax() const { return scale_.yMax; }
    double YMin() const { return scale_.yMin; }
    double XMax() const { return scale_.xMax; }
    double XMin() const { return scale_.xMin; }
    bool ShowCoordinates() const { return showCoordinates_; }
    int YLabelPrecision() const { return yLabelPrecision_; }
    int XLabelPrecision() const { return xLabelPrecision_; }
    int XLabelDigits() const { return xLabelDigits_; }
    int YLabelDigits() const { return yLabelDigits_; }
    TStringFloatFormat YLabelFormat() const { return yLabelFormat_; }
    TStringFloatFormat XLabelFormat() const { return xLabelFormat_; }
    int PointSize() const { return pointSize_; }
    bool ShowVertGrid() const { return showVertGrid_; }
    bool ShowHorzGrid() const { return showHorzGrid_; }
    bool ShowVertTicks() const { return showVertTicks_; }
    bool ShowHorzTicks() const { return showHorzTicks_; }
    int VertTickLength() const { return vertTickLength_; }
    int HorzTickLength() const { return horzTickLength_; }
    int NumVertGrid() const { return numVertGrid_; }
    int NumHorzGrid() const { return numHorzGrid_; }
    PlotColor GridColor() const { return gridColor_; }
    double MouseX() const { return mouseX_; }
    double MouseY() const { return mouseY_; }
    bool ShowXTitle() const { return showXTitle_; }
    bool ShowYTitle() const { return showYTitle_; }
    bool ShowPlotTitle() const { return showPlotTitle_; }
    const QString& XTitle() const { return xTitle_; }
    const QString& YTitle() const { return yTitle_; }
    const QString& YLabel() const { return yLabel_; }
    const QString& PlotTitle() const { return plotTitle_; }
    const PlotFont& PlotTitleFont() const { return plotTitleFont_; }
    const PlotFont& AxisTitleFont() const { return axisTitleFont_; }
    const PlotFont& AxisLabelFont() const { return axisLabelFont_; }
    const PlotFont& MouseCoordFont() const { return mouseCoordFont_; }

    // Plain fields without a setter.
    bool MouseControl = true;        // the built-in pan, zoom and rubber band act on the limits
    TFFTNumber FFTNuimber = n4096;   // grid points 256 * 2^v
    TSampleRate SampleRate = n48000; // grid top frequency 24000 * (v + 1) Hz

    // ---- properties: write side (redraw at once only while AutoRedraw is on) ---------
    virtual void Change();
    virtual void SetColor(PlotColor c);
    virtual void SetAxisColor(PlotColor c);
    virtual void SetAxisStyle(TMyAxisStyle s);
    virtual void SetYAxisFormat(TMyAxisFormat f);
    virtual void SetXAxisFormat(TMyAxisFormat f);
    virtual void SetYLabelFormat(TStringFloatFormat f);
    virtual void SetXLabelFormat(TStringFloatFormat f);
    virtual void SetYLabelPrecision(int v);
    virtual void SetXLabelPrecision(int v);
    virtual void SetYLabelDigits(int v);
    virtual void SetXLabelDigits(int v);
    virtual void SetShowXLabel(bool v);
    virtual void SetShowYLabel(bool v);
    virtual void SetShowCoordinates(bool v);
    virtual void SetYAutoScale(bool v);
    virtual void SetXAutoScale(bool v);
    virtual void SetYLabelScale(double v);
    // Non-finite limits are ignored.
    virtual void SetYMax(double v);
    virtual void SetYMin(double v);
    virtual void SetXMax(double v);
    virtual void SetXMin(double v);
    virtual void SetPointSize(int v); // clamped to 1..10
    virtual void SetShowHorzGrid(bool v);
    virtual void SetShowVertGrid(bool v);
    virtual void SetShowHorzTicks(bool v);
    virtual void SetShowVertTicks(bool v);
    virtual void SetHorzTickLength(int v); // clamped to 0..Width
    virtual void SetVertTickLength(int v); // clamped to 0..Height
    virtual void SetNumHorzGrid(int v);    // negative becomes 0
    virtual void SetNumVertGrid(int v);
    virtual void SetGridColor(PlotColor c);
    virtual void SetAutoRedraw(bool v);
    virtual void SetShowXTitle(bool v);
    virtual void SetShowYTitle(bool v);
    virtual void SetShowPlotTitle(bool v);
    virtual void SetXTitle(const QString& t);
    virtual void SetYTitle(const QString& t);
    virtual void SetYLabel(const QString& t);
    virtual void SetPlotTitle(const QString& t);
    virtual void SetPlotTitleFont(const PlotFont& f);
    virtual void SetAxisTitleFont(const PlotFont& f);
    virtual void SetAxisLabelFont(const PlotFont& f);
    virtual void SetMouseCoordFont(const PlotFont& f);

    // ---- mouse operations (pan, zoom, rubber band); each first raises the plain event --
    virtual void MouseMove1(TShiftState shift, int x, int y);
    virtual void MouseDown1(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp1(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick1();
    // Routes the control's own mouse events to the operations above instead of only
    // raising OnMouseDown/OnMouseMove/OnMouseUp/OnDblClick (off by default: the EQ
    // editors handle the events themselves).
    void SetBuiltInMouseOperations(bool on) { builtInMouse_ = on; }

    // ---- plots -------------------------------------------------------------------------
    // Stores a copy of y[0..n) at x = 0..n-1 as plot `id`. Returns true when the id existed
    // (its points are replaced, its colour and style stay), false when the plot is new.
    bool FFTDraw(const double* y, int n, int id, PlotColor color, TMyPlotStyle style);
    bool FFTDraw(const double* x, const double* y, int n, int id, PlotColor color,
                 TMyPlotStyle style);
    // x = x0 + i * (x1 - x0) / (n - 1).
    bool FFTDraw(const double* y, int n, double x0, double x1, int id, PlotColor color,
                 TMyPlotStyle style);
    bool RemovePlot(int id);
    bool GetPlotStyle(TMyPlotStyle& out, int id) const;
    bool GetPlotColor(PlotColor& out, int id) const;
    bool GetPlotNumPoints(int& out, int id) const;
    bool GetPlotX(std::vector<double>& out, int id) const;
    bool GetPlotY(std::vector<double>& out, int id) const;
    bool SetPlotStyle(TMyPlotStyle style, int id);
    bool SetPlotColor(PlotColor color, int id);
    // Copies plots and properties from another control.
    void AssignPlot(const LMyFFTDrawPhase& other);
    void AssignPlotData(const LMyFFTDrawPhase& other);
    void AppendPlotData(const LMyFFTDrawPhase& other);
    void AssignPlotProperties(const LMyFFTDrawPhase& other);

    // ---- drawing and layout --------------------------------------------------------------
    void Redraw();
    void DrawPlotsAndLabels();
    void DrawPlotsAndLabelsNoUpdate();
    // Puts a page on the screen (the plot page with its overlays).
    void UpdatePaintPage(Page page);
    // Puts the plot page on the screen; the editors call it after changing curves,
    // markers or texts.
    void UpdateCurvePage() { UpdatePaintPage(Page::Plot); }
    void RedrawScreen();
    void ClearPlot();
    void ResizePaintPage();
    void DrawAllPlots();
    void DrawXAxisLabels();
    void DrawYAxisLabels();
    void DrawTitles();
    void DrawAxis();
    void DrawMouseCoord();
    void FindXMaxMin();
    void FindYMaxMin();
    void CompareMaxMin() { scale_.compareMaxMin(); }
    void CalculateLogMaxMin() { scale_.calculateLogMaxMin(); }
    void SetXYMinMax(double xMin, double xMax, double yMin, double yMax);

    // Size of the plot page in pixels.
    int GetPlotWidth();
    int GetPlotHeight();
    bool SetPlotWidth(int width);
    // Where the plot page lies on the control.
    QRect PlotPageRect();

    // Data value -> pixel on the plot page (NaN for a non-finite value).
    double ScreenX(double x) const { return scale_.screenX(x); }
    double ScreenY(double y) const { return scale_.screenY(y); }
    double FFTScreenX(double x) const { return scale_.screenX(x); }
    double FFTScreenY(double y) const { return scale_.screenY(y); }
    // Pixel on the control -> data value.
    double PlotX(double px) const { return scale_.plotX(px); }
    double PlotY(double py) const { return scale_.plotY(py); }
    const PlotScale& Scale() const { return scale_; }

    // Advances with every drawing: into a page, of a plot, an overlay or a layout. Two equal
    // marks mean nothing was drawn in between, so the screen shows the same picture. (A
    // property set while AutoRedraw is off draws nothing and does not move it.)
    std::uint64_t DrawingMark() const { return drawingMark_; }

    // The plot page as last drawn, without overlays, and with them painted over it.
    const QImage& PlotPageImage() const {
        drawHeldDrawings();
        return pages_[int(Page::Plot)].image();
    }
    QImage ComposedPlotPage() const;

    // ---- overlays --------------------------------------------------------------------------
    // Marker `index` (0..49) at data (x, y): kind 0 square with number, 1 circle with
    // number, 2 square "LPF", 3 square "HPF". Drawn at once whatever `hidden` says; a hidden
    // marker is not repainted afterwards.
    void DrawBlock(double y, double x, PlotColor color, int index, bool hidden, int kind);
    void SetBlockPosition(double screenX, double screenY, int index);
    // The marker's screen position on the plot page, truncated (the editors' hit test).
    QPoint GetBlockPos(int index) const;
    void SetBlockParameter(int index, double freq, double gain, double q, int type);
    // Band circles show their parameter texts while this is on (draws nothing itself).
    void SetParameterDisplay(bool on) {
        parameterDisplay_ = on;
        drew();
    }
    // The parameter box of the band being edited: stored, and its texts drawn at once.
    void DrawParam(int kind, double gain, double x, float freq, double q, PlotColor color);
    // Parameter texts for one point, drawn at once into the plot page.
    void ShowParam(int kind, double gain, double x, float freq, double q, PlotColor color);
    // Keeps a copy of values[0..n) (n at most 4096) and draws the translucent band fill.
    void DrawCurveFill(int kind, const double* values, int n);
    void SetCurveDisplay(bool on) {
        curveDisplay_ = on;
        drew();
    }
    // The free text at (x, y) of the plot page; an empty text removes it from repaints.
    void DrawTextA(int x, int y, int size, PlotColor color, const char* fontName, const char* text);
    void DrawTextA(int x, int y, int size, PlotColor color, const QString& fontName,
                   const QString& text);
    // The vertical marker line at data x (red whatever the colour; circle at y = -3).
    void DrawLine(double x, PlotColor color, bool circle);
    void SetLineSize(int size) { line_.size = size; }

    // Repaint of the overlays onto a painter placed at the plot page's origin.
    void BlockPaint(QPainter& p);
    void LinePaint(QPainter& p);
    void TextPaint(QPainter& p);
    void CuveDisplayPaint(QPainter& p);

signals:
    void OnChange();
    void OnMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void OnMouseMove(TShiftState shift, int x, int y);
    void OnMouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void OnDblClick();
    void OnPaint();

protected:
    // The plain events: raise OnMouseDown and the others.
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick();

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    // Sets an axis limit (non-finite values are ignored) and re-derives the scale.
    void setLimit(double& limit, double v);
    void makeLogLimits(double& max, double& min);
    void setLayoutFlag(bool& flag, bool v);
    // A label property: stored, then the label's page laid out again as its flag says.
    template <class T> void setLayoutProperty(T& field, T v, bool& labelShown) {
        field = v;
        setLayoutFlag(labelShown, labelShown);
    }
    // Values of the horizontal grid lines and ticks.
    std::vector<double> horzGridValues() const;
    struct Marker {
        double dataX = 0.0, dataY = 0.0;
        PlotColor color = PlotColors::Black;
        double screenX = 0.0, screenY = 0.0;
        QPoint screenPoint;
        bool hidden = false;
        int kind = 0;
        double freq = 0.0, gain = 0.0, q = 0.0, type = 0.0;
    };
    struct ParamBox {
        int kind = 0;
        double gain = 0.0, x = 0.0;
        float freq = 0.0f;
        double q = 0.0;
        PlotColor color = PlotColors::Black;
    };
    struct FreeText {
        int x = 0, y = 0, size = 0;
        QString fontName, text;
        PlotColor color = PlotColors::Black;
    };
    struct MarkerLine {
        double x = 0.0;
        PlotColor color = PlotColors::Black;
        bool circle = false, on = false;
        int screenX = 0, size = 0;
    };

    void drew() { ++drawingMark_; }
    // What a label page is drawn from. A page drawn again from the same inputs, untouched
    // since, would come out the same: its text is not laid out again.
    struct LabelInputs {
        PlotScale scale;
        QRect dest;
        QFont font;
        QColor ink, background;
        int controlWidth = 0, points = 0;
        double topHz = 0.0;
        TStringFloatFormat format = sffGeneral;
        int precision = 0, digits = 0;
        int numGrid = 0;
        double labelScale = 0.0;
        QString unit;
        bool operator==(const LabelInputs&) const = default;
    };
    struct LabelPage {
        LabelInputs inputs;
        qint64 imageKey = 0; // the page image's cache key right after the drawing; 0 none
        bool showsSame(const LabelInputs& in, const QImage& image) const {
            return imageKey != 0 && image.cacheKey() == imageKey && inputs == in;
        }
    };
    // One axis's label page, drawn from `in` (the axis's own fields set by the caller; the
    // page's and the plot's are filled in here): skipped when the page would come out the same
    // as `last` shows, else cleared, painted by `paint` with the page's font and ink,
    // remembered in `last` and put on the screen.
    void drawLabelPage(Page which, LabelPage& last, LabelInputs in,
                       const std::function<void(QPainter&, const TPaintPage&)>& paint);
    TPaintPage& page(Page p) { return pages_[int(p)]; }
    const TPaintPage& page(Page p) const { return pages_[int(p)]; }
    // The control counts as visible unless it was hidden explicitly, so that a plot on a
    // window not yet shown still draws its pages.
    bool visibleProperty() const;
    // Lays the pages out again when the size changed since the last layout.
    void ensureLayout();
    int gridPoints() const;
    double topFrequency() const;
    void updateMarkerScreenPositions();
    void copyPropertiesFrom(const LMyFFTDrawPhase& other);
    // Hands every page the font it draws with (the titles, the axis labels, the readout).
    void applyFonts();
    // What each font setter does: stores the font, hands it to its pages, lays the pages out
    // again (their heights follow the fonts) and, with AutoRedraw on, runs `redraw`.
    void changeFont(PlotFont& font, const PlotFont& f, void (LMyFFTDrawPhase::*redraw)());

    // Drawing helpers (LMyFFTDrawPhase_Draw.cpp).
    void drawGrid(QPainter& p, int w, int h);
    void drawTicks(QPainter& p, int w, int h);
    void drawAxisOn(QPainter& p, int w, int h);
    void drawOnePlot(QPainter& p, const TPlotListMember& m, int w, int h);
    void paintPages(QPainter& p);
    void paintOverlays(QPainter& p);

    // Overlay helpers (LMyFFTDrawPhase_Overlays.cpp).
    // Glyph and texts in the plot page's font family `family`, at the positions of `scale`.
    static void drawMarkerGlyph(QPainter& p, const Marker& m, int index, int penWidth,
                                const QString& family);
    // Whether something placed at pixel (sx, sy) that paints within `reach` of it touches
    // the plot page.
    bool reachesPage(double sx, double sy, const QRect& reach) const;
    static void showParamOn(QPainter& p, const PlotScale& scale, int kind, double gain, double x,
                            float freq, double q, PlotColor color, const QString& family);
    static QPainterPath fillSpline(const PlotScale& scale, const double* values, int n);
    static void addClosingLines(const PlotScale& scale, QPainterPath& path, int kind, double gain);
    void drawLineOn(QPainter& p, Qt::PenStyle style);
    static void drawFreeText(QPainter& p, const FreeText& text, const QString& family);

    // Drawings "at once" into the plot page are held until the page is next looked at or
    // drawn over, and each is then drawn as it would have been when it was asked for. A
    // clear of the whole page drops them unseen: a redraw of the curves, which clears the
    // page, usually follows them at once (a band redraw draws its marker and highlight and
    // then the sum curve).
    void holdDrawing(std::function<void(QPainter&)> draw);
    void drawHeldDrawings() const;
    void dropHeldDrawings() { heldDrawings_.clear(); }

    TShiftState shiftOf(const QMouseEvent* e) const;

    // Properties.
    bool autoRedraw_ = true;
    PlotColor color_ = PlotColors::Black;
    PlotColor axisColor_ = 0x008C00;
    TMyAxisStyle axisStyle_ = TMyAxisStyle::CenteredBox;
    bool showXLabel_ = true, showYLabel_ = true;
    bool yAutoScale_ = true, xAutoScale_ = true;
    double yLabelScale_ = 1.0;
    bool showCoordinates_ = true;
    int yLabelPrecision_ = 5, xLabelPrecision_ = 4, xLabelDigits_ = 4, yLabelDigits_ = 4;
    TStringFloatFormat yLabelFormat_ = sffGeneral, xLabelFormat_ = sffGeneral;
    int pointSize_ = 2;
    bool showVertGrid_ = true, showHorzGrid_ = true, showVertTicks_ = true, showHorzTicks_ = true;
    int vertTickLength_ = 0, horzTickLength_ = 0;
    int numVertGrid_ = 10, numHorzGrid_ = 11;
    PlotColor gridColor_ = 0x004800;
    bool showXTitle_ = false, showYTitle_ = false, showPlotTitle_ = false;
    QString xTitle_ = "Frequency ", yTitle_ = "dB", yLabel_ = "dB",
            plotTitle_ = "Frequency Response";
    PlotFont plotTitleFont_, axisTitleFont_, axisLabelFont_, mouseCoordFont_;
    PlotScale scale_;

    TPlotList plots_;
    std::array<TPaintPage, 9> pages_;
    QSize lastSize_{0, 0};
    std::uint64_t drawingMark_ = 0;
    mutable std::vector<std::function<void(QPainter&)>> heldDrawings_; // in the order asked for
    LabelPage xLabels_, yLabels_;

    // Screen copies: a paint asked for by a page copy only puts the pages on the screen;
    // any other paint redraws everything first.
    bool copyPending_ = false;
    bool inPaint_ = false;
    bool coordShown_ = false; // the coordinate page sits on top until the plot page is copied

    // Mouse operations.
    bool builtInMouse_ = false;
    double mouseX_ = 0.0, mouseY_ = 0.0;
    QPoint lastMouse_;
    bool panning_ = false, zooming_ = false, rubberBanding_ = false;
    QPoint rubberStart_, rubberEnd_; // the band's anchor and moving corner
    QRect rubberRect() const;

    // Overlays.
    std::array<Marker, MarkerCount> markers_{};
    bool parameterDisplay_ = false;
    ParamBox box_;
    bool curveDisplay_ = false;
    std::vector<double> fillCopy_ = std::vector<double>(FillPoints, 0.0);
    FreeText freeText_;
    MarkerLine line_;
    QString canvasFamily_; // font family of the plot page's own texts (last free text font)
};
