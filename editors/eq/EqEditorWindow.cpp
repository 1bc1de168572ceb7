#include "editors/eq/EqEditorWindow.h"

#include "device/LUnitControl.h"
#include "display/Converters.h"
#include "display/LMyFFTDrawPhase.h"
#include "display/Plot.h"
#include "display/PlotControlTarget.h"
#include "display/ResponseGrid.h"
#include "display/TMyPEQAllpass.h"
#include "editors/eq/Crossover.h"
#include "editors/eq/PlotPointer.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/FramedPanel.h"
#include "platform/OneShotTimer.h"
#include "platform/RadioIndicatorStyle.h"
#include "platform/UpDown.h"

#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The window's texts, in the order they are set.
constexpr ControlCaption Captions[] = {
    {"lbFftParamIn", "SID_PARAM_KEY"}, {"lbXoverLower", "SID_HPF"},
    {"lbXoverUpper", "SID_LPF"},       {"lbLowFrequency", "SID_HLP_FREQ"},
    {"lbLowType", "SID_HLP_SLOP"},     {"lbUpFrequency", "SID_HLP_FREQ"},
    {"lbUpType", "SID_HLP_SLOP"},      {"lbPeqBand", "SID_EQ_BAND"},
    {"lbPeqFrequency", "SID_EQ_FREQ"}, {"lbPeqGain", "SID_EQ_GAIN"},
    {"lbPeqQ", "SID_EQ_BW"},           {"lbPeqType", "SID_EQ_TYPE"},
    {"rzbBypass", "SID_EQ_BYPASS"},    {"vrbEqBypass", "SID_BYPASS_EQ"},
    {"vrbEqReset", "SID_RESET_EQ"},    {"vrbEqShowAll", "SID_SHOW_ALL_EQ"},
};

// The texts of the layout, shown until the language is first applied.
constexpr ControlCaption LayoutTexts[] = {
    {"lbFftParamIn", "Frequency ( ← / → )   Q(＋/－)   Gain ( ↑ / ↓ )"},
    {"lbXoverLower", "HighPass Filter"},
    {"lbXoverUpper", "LowPass Filter"},
    {"lbLowFrequency", "Frequency"},
    {"lbLowType", "Type"},
    {"lbUpFrequency", "Frequency"},
    {"lbUpType", "Type"},
    {"lbPeqBand", "PEQ Band"},
    {"lbPeqFrequency", "Frequency"},
    {"lbPeqGain", "Gain"},
    {"lbPeqQ", " Q "},
    {"lbPeqType", "Type"},
    {"rzbBypass", "Bypass"},
    {"vrbEqBypass", "EQ Bypass"},
    {"vrbEqReset", "EQ Reset"},
    {"vrbEqShowAll", "Show PEQ Parameter"},
};

constexpr const char* EqTypeKeys[] = {"SID_EQ_TYPE0", "SID_EQ_TYPE1", "SID_EQ_TYPE2",
                                      "SID_EQ_TYPE3", "SID_EQ_TYPE4", "SID_EQ_TYPE5",
                                      "SID_EQ_TYPE6"};
constexpr const char* LayoutTypeNames[] = {"Peak",      "Low Shelf", "High Shelf", "Low Pass",
                                           "High Pass", "Allpass1",  "Allpass2"};
// Plot geometry and colours of the layout.
const QRect PlotFrame(23, 103, 600, 323);         // rzgFft
const QRect PlotPlace(3, 3, 595, 301);            // fftDraw inside rzgFft
constexpr PlotColor PlotAxisColor = 5789784;      // grey
constexpr PlotColor PlotGridColor = 2894892;      // dark grey
constexpr double PlotXMin = 966, PlotXMax = 3940; // grid positions of the plot's edges
constexpr double PlotYMin = -18, PlotYMax = 18;   // dB
constexpr int SpinMin = -1000, SpinMax = 1000;
constexpr int BannerWidth = 360, BannerHeight = 120; // px, the box the banner is centred by
constexpr int BannerSize = 60;                       // pt

QLabel* makeLabel(QWidget* parent, const char* name, QRect place) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(place);
    return l;
}

EditBox* makeBox(QWidget* parent, const char* name, QRect place, const char* initial) {
    auto* e = new EditBox(parent);
    e->setObjectName(name);
    e->setGeometry(place);
    e->setText(initial);
    return e;
}

UpDown* makeSpin(QWidget* parent, const char* name, QRect place, int position) {
    auto* s = new UpDown(parent);
    s->setObjectName(name);
    s->setGeometry(place);
    s->setRange(SpinMin, SpinMax);
    s->setPosition(position);
    return s;
}

QComboBox* makeList(QWidget* parent, const char* name, QRect place) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(place);
    c->setFocusPolicy(Qt::StrongFocus);
    return c;
}

BitmapButton* makeButton(QWidget* parent, const char* name, QRect place) {
    auto* b = new BitmapButton(parent);
    b->setObjectName(name);
    b->setGeometry(place);
    return b;
}

// The look of the EQ plot: scales, grid, labels and fonts.
void setUpPlot(LMyFFTDrawPhase& plot) {
    plot.SetAutoRedraw(false);
    plot.FFTNuimber = n4096;
    plot.SampleRate = n96000;
    plot.SetColor(PlotColors::Black);
    plot.SetAxisColor(PlotAxisColor);
    plot.SetGridColor(PlotGridColor);
    plot.SetYAutoScale(false);
    plot.SetXAutoScale(false);
    plot.SetXYMinMax(PlotXMin, PlotXMax, PlotYMin, PlotYMax);
    plot.SetYLabel("dB");
    plot.SetYLabelScale(1.0);
    plot.SetYLabelPrecision(5);
    plot.SetNumVertGrid(10);
    plot.SetNumHorzGrid(11);
    plot.SetHorzTickLength(0);
    plot.SetVertTickLength(0);
    plot.SetShowXTitle(false);
    plot.SetShowYTitle(false);
    plot.SetShowPlotTitle(false);
    PlotFont labels;
    labels.font = QFont("Tahoma");
    labels.font.setPixelSize(11);
    labels.color = PlotColors::ActiveBorder;
    plot.SetAxisLabelFont(labels);
    plot.SetAutoRedraw(true);
}

// The whole-EQ bypass banner, centred on the plot; an empty text when not bypassed. Its font
// becomes the plot's canvas font, which the markers are drawn in from then on.
void drawBanner(LMyFFTDrawPhase& plot, bool bypassed) {
    plot.DrawTextA((plot.width() - BannerWidth) / 2, (plot.height() - BannerHeight) / 2, BannerSize,
                   PlotColors::ButtonFace, "Times New Roman", bypassed ? "BYPASS" : "");
}

// A plot laid out and painted as a window's first show lays out and paints its own, with the
// band markers and the crossover handles but without a curve, into an image that is then
// dropped. Laying it out fills the widest-number measurements of the plot's fonts; painting
// it gives those fonts and the markers' their first use. The plot takes its markers' font
// from its parent, so it is built in a holder with the font of the panel that holds a
// window's plot.
class StandInPlot {
public:
    explicit StandInPlot(const QFont& panelFont) {
        holder_.setFont(panelFont);
        plot_ = new LMyFFTDrawPhase(&holder_);
        plot_->setGeometry(PlotPlace);
        setUpPlot(*plot_);
    }

    void paint() {
        constexpr int Bands = 7; // the most any window has
        const double step = (PlotXMax - PlotXMin) / (Bands + 1);
        for (int b = 0; b < Bands; ++b)
            plot_->DrawBlock(0.0, PlotXMin + step * (b + 1), PlotColors::White, b, false, 1);
        plot_->DrawBlock(0.0, PlotXMin + step / 2, PlotColors::White, PlotPointer::HighPassSlot,
                         false, Crossover::HighPassMarkerKind);
        plot_->DrawBlock(0.0, PlotXMax - step / 2, PlotColors::White, PlotPointer::LowPassSlot,
                         false, Crossover::LowPassMarkerKind);
        QImage image(plot_->size(), QImage::Format_RGB32);
        plot_->render(&image);
        // A window draws its markers in the plot's own font until its banner and in the
        // banner's font after it: both are used.
        drawBanner(*plot_, false);
        plot_->render(&image);
    }

private:
    QWidget holder_;
    LMyFFTDrawPhase* plot_ = nullptr; // owned by holder_
};

} // namespace

EqEditorWindow::EqEditorWindow(const EqWindowSpec& family, LUnitControl& model, CommandSink& sink,
                               EditorServices& services, QWidget* parent)
    : EditorWindow(family.objectName, QSize(EqClientWidth, family.clientHeight), family.captionKey,
                   family.suffix, Captions, model, services, parent),
      family_(family), sink_(sink) {
    // The caption of the layout, until the language is first applied.
    setWindowTitle(QString::fromUtf8(family.captionKey[4] == 'I'
                                         ? "Parametric EQ & Highpass/Lowpass Filter: "
                                         : "Parametric EQ & Crossover: ") +
                   QString::fromUtf8(family.suffix + 3));
    auto* head = makeLabel(this, "lbHeadProcessor", QRect(24, 22, 320, 26));
    head->setText("Digital audio processor");
    QFont headFont("Times New Roman");
    headFont.setPixelSize(18);
    headFont.setBold(true);
    head->setFont(headFont);
    buildPlot();
    buildBandColumn();
    buildCrossoverRow();
    buildBandTable();
    ControlCaptions::apply(*this, services_, LayoutTexts);
    tmMouseEqCurve_ = MakeOneShotTimer(this, "tmMouseEqCurve", 1);
    connect(tmMouseEqCurve_, &QTimer::timeout, this, &EqEditorWindow::tmMouseEqCurveTimer);
    tmHpLpCurve_ = MakeOneShotTimer(this, "tmHpLpCurve", 1);
    connect(tmHpLpCurve_, &QTimer::timeout, this, &EqEditorWindow::tmHpLpCurveTimer);
    edFocus_->setFocus(); // the nudge box has the focus when the window first shows
    FormCreate();
}

EqEditorWindow::~EqEditorWindow() = default;

std::vector<std::function<void()>> EqEditorWindow::SharedDrawingSteps() {
    // Built in one step and painted in the next.
    auto standIn = std::make_shared<std::unique_ptr<StandInPlot>>();
    return {
        [] { ResponseGrid::instance(); },
        [this, standIn] { *standIn = std::make_unique<StandInPlot>(rzgFft_->font()); },
        [standIn] {
            (*standIn)->paint();
            standIn->reset();
        },
        // The controls painted as the show paints them, into an image of the screen's kind:
        // the fonts of the labels, buttons and lists get their first use. The window stays
        // hidden; its plot is not built.
        [this] {
            QImage image(size(), QImage::Format_RGB32);
            render(&image);
        },
    };
}

void EqEditorWindow::buildPlot() {
    lbFftParamIn_ = makeLabel(this, "lbFftParamIn", QRect(23, 80, 600, 18));
    lbFftParamIn_->setAlignment(Qt::AlignCenter);
    rzgFft_ = new FramedPanel(Qt::black, QColor(0x58, 0x58, 0x58), 0, this);
    rzgFft_->setObjectName("rzgFft");
    rzgFft_->setGeometry(PlotFrame);

    vrbEqShowAll_ = makeButton(rzgFft_, "vrbEqShowAll", QRect(8, 305, 150, 16));
    vrbEqShowAll_->setGroupIndex(4);
    vrbEqShowAll_->setAllowAllUp(true);
    rbShowGain_ = new QRadioButton("Mag", rzgFft_);
    rbShowGain_->setObjectName("rbShowGain");
    rbShowGain_->setGeometry(430, 305, 70, 16);
    rbShowGain_->setChecked(true);
    rbShowPhase_ = new QRadioButton("Phase", rzgFft_);
    rbShowPhase_->setObjectName("rbShowPhase");
    rbShowPhase_->setGeometry(510, 305, 80, 16);
    for (QRadioButton* view : {rbShowGain_, rbShowPhase_}) {
        QFont bold = view->font();
        bold.setBold(true);
        view->setFont(bold);
        view->setStyle(RadioIndicatorStyle::instance()); // a dark dot: the text is yellow
    }
    markView(0);
    connect(rbShowGain_, &QRadioButton::clicked, this, &EqEditorWindow::rbShowGainClick);
    connect(rbShowPhase_, &QRadioButton::clicked, this, &EqEditorWindow::rbShowPhaseClick);
    connect(vrbEqShowAll_, &BitmapButton::clicked, this, &EqEditorWindow::vrbEqShowAllClick);
}

// The plot control and the curves, built at the first show: a window that stays hidden
// keeps neither pages nor curve arrays.
void EqEditorWindow::ensurePlot() {
    if (CurvePlot) return;
    fftDraw_ = new LMyFFTDrawPhase(rzgFft_);
    fftDraw_->setObjectName("fftDraw");
    fftDraw_->setGeometry(PlotPlace);
    setUpPlot(*fftDraw_);

    connect(fftDraw_, &LMyFFTDrawPhase::OnMouseDown, this,
            [this](TMouseButton b, TShiftState shift, int x, int y) {
                fftDrawMouseDown(b, shift, x, y);
            });
    connect(fftDraw_, &LMyFFTDrawPhase::OnMouseMove, this,
            [this](TShiftState shift, int x, int y) { fftDrawMouseMove(shift, x, y); });
    connect(fftDraw_, &LMyFFTDrawPhase::OnMouseUp, this, [this] { fftDrawMouseUp(); });
    fftDraw_->SetParameterDisplay(vrbEqShowAll_->isDown());
    fftDraw_->lower(); // under the view buttons, as if it had been built first
    fftDraw_->show();
    target_ = std::make_unique<PlotControlTarget>(*fftDraw_);
    CurvePlot = std::make_unique<Plot>(target_.get());
    CurvePlot->SetPhaseMode(static_cast<std::uint8_t>(viewMode_));
    if (viewMode_ != 0) applyViewLook(viewMode_);
}

void EqEditorWindow::buildBandColumn() {
    constexpr int x = 632, w = 105;
    vrbEqBypass_ = makeButton(this, "vrbEqBypass", QRect(x, 103, w, 26));
    vrbEqReset_ = makeButton(this, "vrbEqReset", QRect(x, 137, w, 26));
    connect(vrbEqReset_, &BitmapButton::clicked, this, &EqEditorWindow::vrbEqResetClick);
    connect(vrbEqBypass_, &BitmapButton::clicked, this, &EqEditorWindow::vrbEqBypassClick);

    makeLabel(this, "lbPeqBand", QRect(x, 178, w, 16));
    cbPeqBand_ = makeList(this, "cbPeqBand", QRect(x, 196, w, 22));
    for (int b = 1; b <= family_.bands(); ++b)
        cbPeqBand_->addItem(QString(" %1").arg(b));
    connect(cbPeqBand_, &QComboBox::activated, this, &EqEditorWindow::cbPeqBandChange);

    makeLabel(this, "lbPeqFrequency", QRect(x, 228, w, 16));
    edPeqFrequency_ = makeBox(this, "edPeqFrequency", QRect(x, 246, 66, 21), "20.16K");
    udPeqFrequency_ = makeSpin(this, "udPeqFrequency", QRect(x + 67, 246, 16, 21), 100);
    makeLabel(this, "lbPeqFrequencyHz", QRect(x + 86, 249, 22, 16))->setText("Hz");

    makeLabel(this, "lbPeqGain", QRect(x, 278, w, 16));
    edPeqGain_ = makeBox(this, "edPeqGain", QRect(x, 296, 66, 21), "+0.0");
    udPeqGain_ = makeSpin(this, "udPeqGain", QRect(x + 67, 296, 16, 21), 0);
    makeLabel(this, "lbPeqGaindB", QRect(x + 86, 299, 22, 16))->setText("dB");

    makeLabel(this, "lbPeqQ", QRect(x, 328, w, 16));
    edPeqQ_ = makeBox(this, "edPeqQ", QRect(x, 346, 66, 21), "0.4");
    udPeqQ_ = makeSpin(this, "udPeqQ", QRect(x + 67, 346, 16, 21), 50);

    makeLabel(this, "lbPeqType", QRect(x, 378, w, 16));
    cbPeqType_ = makeList(this, "cbPeqType", QRect(x, 396, w, 22));
    for (const char* name : LayoutTypeNames)
        cbPeqType_->addItem(name);
    connect(cbPeqType_, &QComboBox::activated, this, &EqEditorWindow::cbPeqTypeChange);

    rzbBypass_ = makeButton(this, "rzbBypass", QRect(x, 432, w, 24));
    rzbBypass_->setGroupIndex(3);
    rzbBypass_->setAllowAllUp(true);
    connect(rzbBypass_, &BitmapButton::clicked, this, &EqEditorWindow::rzbBypassClick);

    edFocus_ = makeBox(this, "edFocus", QRect(x, 470, w, 21), "19.7Hz");
    edFocus_->setReadOnly(true);
    edFocus_->setAlignment(Qt::AlignCenter);
    connect(edFocus_, &EditBox::keyDown, this, [this](int key) { edFocusKeyDown(key); });

    connect(edPeqFrequency_, &EditBox::committed, this, &EqEditorWindow::edPeqFrequencyCommit);
    connect(edPeqGain_, &EditBox::committed, this, &EqEditorWindow::edPeqGainCommit);
    connect(edPeqQ_, &EditBox::committed, this, &EqEditorWindow::edPeqQCommit);
    udPeqFrequency_->setOnChangingEx([this](UpDown&, bool&, int, UpDown::Direction d) {
        udPeqFrequencyChangingEx(static_cast<int>(d));
    });
    udPeqGain_->setOnChangingEx([this](UpDown&, bool&, int, UpDown::Direction d) {
        udPeqGainChangingEx(static_cast<int>(d));
    });
    udPeqQ_->setOnChangingEx([this](UpDown&, bool&, int, UpDown::Direction d) {
        udPeqQChangingEx(static_cast<int>(d));
    });

    // The tab order starts at the nudge box, so it has the focus when the window first shows.
    setTabOrder(edFocus_, cbPeqBand_);
    setTabOrder(cbPeqBand_, edPeqFrequency_);
    setTabOrder(edPeqFrequency_, edPeqGain_);
    setTabOrder(edPeqGain_, edPeqQ_);
    setTabOrder(edPeqQ_, cbPeqType_);
    for (QComboBox* c : {cbPeqBand_, cbPeqType_})
        c->installEventFilter(this);
}

void EqEditorWindow::buildCrossoverRow() {
    struct Side {
        int x;
        const char *group, *freqLabel, *box, *spin, *hz, *typeLabel, *list;
        EditBox** boxOut;
        UpDown** spinOut;
        QComboBox** listOut;
        const char* initial;
    };
    const Side sides[] = {
        {108, "lbXoverLower", "lbLowFrequency", "edLowFrequency", "udLowFrequency",
         "lbLowFrequencyHz", "lbLowType", "cbLowType", &edLowFrequency_, &udLowFrequency_,
         &cbLowType_, "19.6"},
        {368, "lbXoverUpper", "lbUpFrequency", "edUpFrequency", "udUpFrequency", "lbUpFrequencyHz",
         "lbUpType", "cbUpType", &edUpFrequency_, &udUpFrequency_, &cbUpType_, "20.16K"},
    };
    for (const Side& s : sides) {
        makeLabel(this, s.group, QRect(s.x, 431, 175, 16));
        makeLabel(this, s.freqLabel, QRect(s.x, 451, 80, 16));
        *s.boxOut = makeBox(this, s.box, QRect(s.x, 469, 54, 21), s.initial);
        (*s.boxOut)->setAlignment(Qt::AlignCenter);
        *s.spinOut = makeSpin(this, s.spin, QRect(s.x + 55, 469, 16, 21), 0);
        makeLabel(this, s.hz, QRect(s.x + 73, 472, 18, 16))->setText("Hz");
        makeLabel(this, s.typeLabel, QRect(s.x + 92, 451, 88, 16));
        *s.listOut = makeList(this, s.list, QRect(s.x + 92, 469, 88, 22));
        for (const char* item : XoverTypeNames)
            (*s.listOut)->addItem(item);
        (*s.listOut)->setCurrentIndex(0);
        (*s.listOut)->installEventFilter(this);
    }
    connect(edLowFrequency_, &EditBox::committed, this, &EqEditorWindow::edLowFrequencyCommit);
    connect(edUpFrequency_, &EditBox::committed, this, &EqEditorWindow::edUpFrequencyCommit);
    udLowFrequency_->setOnChangingEx([this](UpDown&, bool&, int, UpDown::Direction d) {
        udLowFrequencyChangingEx(static_cast<int>(d));
    });
    udUpFrequency_->setOnChangingEx([this](UpDown&, bool&, int, UpDown::Direction d) {
        udUpFrequencyChangingEx(static_cast<int>(d));
    });
    udLowFrequency_->setFocusPolicy(Qt::NoFocus); // the high-pass spin is no tab stop
    // The low-pass group comes first in the tab order, then the high-pass group.
    setTabOrder(edUpFrequency_, udUpFrequency_);
    setTabOrder(udUpFrequency_, cbUpType_);
    setTabOrder(cbUpType_, edLowFrequency_);
    setTabOrder(edLowFrequency_, cbLowType_);
    connect(cbLowType_, &QComboBox::activated, this, &EqEditorWindow::cbLowTypeChange);
    connect(cbUpType_, &QComboBox::activated, this, &EqEditorWindow::cbUpTypeChange);
}

void EqEditorWindow::buildBandTable() {
    peqPeq_ = new TMyPEQAllpass(this);
    peqPeq_->setObjectName("peqPeq");
    peqPeq_->hide();
    // Bound before the table is laid out, as the form binds it: the changes fired while the
    // window is built find DragBlock at 0 and no plot, and do nothing.
    peqPeq_->setOnChange([this](BandTableWidget*) { peqPeqChange(); });
    peqPeq_->SetUpdownVisable(false);
    peqPeq_->SetChannelNumber(family_.bands());
    for (int b = 0; b < family_.bands(); ++b) {
        auto* selector = new BitmapButton(peqPeq_);
        selector->setObjectName(QString("rzbEq%1").arg(b + 1));
        selector->setTag(b);
        selector->setGroupIndex(1);
        selector->hide();
        connect(selector, &BitmapButton::clicked, this,
                [this, selector] { rzbEq1Click(selector); });
        rzbEq_.push_back(selector);
    }
}

void EqEditorWindow::FormCreate() {
    DragBlock = -1;
    Channel = family_.channel;
}

void EqEditorWindow::showEvent(QShowEvent* event) {
    // Only the windows whose show event is bound caption themselves on every showing.
    if (family_.showAppliesLanguage) FormShow();
    if (plotStale_) refreshPlot();
    QWidget::showEvent(event);
}

bool EqEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // The mouse wheel never changes a list's selection.
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox*>(watched)) return true;
    return EditorWindow::eventFilter(watched, event);
}

void EqEditorWindow::ApplyLanguage() {
    EditorWindow::ApplyLanguage();
    const QSignalBlocker quiet(cbPeqType_);
    const int selected = cbPeqType_->currentIndex();
    cbPeqType_->clear();
    for (const char* key : EqTypeKeys)
        cbPeqType_->addItem(ControlCaptions::textOf(services_, key));
    cbPeqType_->setCurrentIndex(selected);
}

void EqEditorWindow::LoadFromModel(LUnitControl* m) {
    if (!m) return;
    // A hidden window fills its controls only; its show draws the plot from them.
    if (!isVisible()) plotStale_ = true;
    Updating = 1;
    peqPeq_->SetNowIndex(0);
    for (int b = 0; b < family_.bands(); ++b) {
        const PeqBandRecord r = EqEntry::shownBand(m->GetPeqBand(Channel, b));
        const float hz = static_cast<float>(Converters::CodeToFreq(r.freq));
        const double db = Converters::CodeToGain(r.gain);
        peqPeq_->SetEqParamValue(b, hz, r.q, db, r.type, m->IsPeqBandBypassed(Channel, b));
    }

    const CrossoverRecord x = m->GetCrossover(Channel);
    const double hpHz = freqValueOfCode(x.hpFreq);
    edLowFrequency_->setText(QString::fromStdString(EqEntry::frequencyText(hpHz)));
    {
        const QSignalBlocker quiet(cbLowType_);
        cbLowType_->setCurrentIndex(Crossover::shownType(x.hpType));
    }
    udUpFrequency_->setPosition(x.lpFreq);
    const double lpHz = freqValueOfCode(x.lpFreq);
    edUpFrequency_->setText(QString::fromStdString(EqEntry::frequencyText(lpHz)));
    {
        const QSignalBlocker quiet(cbUpType_);
        cbUpType_->setCurrentIndex(Crossover::shownType(x.lpType));
    }
    Updating = 0;

    if (plotLive()) drawWholePlot(x, 0);
    rzbEq_.front()->click();
}

// The plot as a load leaves it: the bypass banner, both crossover sides of x and the band
// curves of the band table.
void EqEditorWindow::drawWholePlot(const CrossoverRecord& x, int sumColour) {
    ++plotDraws_.whole;
    DrawBypassBanner((model_.GetEqBypassMask(Channel) >> family_.bypassBit()) & 1);
    fftDraw_->repaint();
    CalcHpLpCurve(true, Crossover::shownType(x.hpType), freqValueOfCode(x.hpFreq),
                  Plot::HighPassTotal);
    CalcHpLpCurve(false, Crossover::shownType(x.lpType), freqValueOfCode(x.lpFreq),
                  Plot::HighPassTotal);
    CurvePlot->ShowBandCurve(Plot::LowPassTotal, Plot::LowPassTotal, 0, 0, true);
    CurvePlot->ShowBandCurve(Plot::HighPassTotal, Plot::HighPassTotal, 0, 0, true);
    drawBandCurves(sumColour);
}

// As a load draws the plot, from the band table, the crossover in the model and the band
// selected now; the controls stay as they are.
void EqEditorWindow::refreshPlot() {
    ensurePlot();
    plotStale_ = false;
    // A new plot gets its first sum curve as the band commits of a load drew it, in the
    // commit's colour, which the curve then keeps (a plot keeps the colour of its first
    // drawing); a plot that has one keeps it whatever the index.
    drawWholePlot(model_.GetCrossover(Channel), commitSumColour());
    const int b = std::clamp(peqPeq_->GetNowIndex(), 0, family_.bands() - 1);
    highlightBand(b, peqPeq_->GetGainValue(b), peqPeq_->GetQValue(b), peqPeq_->GetTypeValue(b), 0);
}

void EqEditorWindow::DrawBypassBanner(bool bypassed) {
    if (!plotLive()) return;
    drawBanner(*fftDraw_, bypassed);
}
