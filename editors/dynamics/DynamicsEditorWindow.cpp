/*
 * Lays out the shared body of the compressor and gate windows and routes their input. It draws a
 * heading, the transfer plot, and a threshold strip with its slider, box and meters. It adds one
 * row per further parameter, each with a box, spin arrows and a hidden track bar. Each hidden bar
 * or slider holds the real value. Bar changes, spin presses and box commits all meet in that bar:
 * they write its position back into the box, call store, and redraw the plot through
 * DrawTransferCurve when the parameter asks for it. Controls are found again by object name, so
 * the names in the parameter table must be unique within the window.
 */
#include "editors/dynamics/DynamicsEditorWindow.h"

#include "platform/EditBox.h"
#include "platform/LevelBar.h"
#include "platform/TrackBar.h"
#include "platform/WidgetColours.h"
#include "platform/XYPlot.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>

namespace {

constexpr int ClientWidth = 624;                                                    // px
constexpr int ClientHeight = 445;                                                   // px
constexpr int PlotLeft = 45, PlotTop = 106, PlotHeight = 305;                       // px
constexpr int GroupLeft = 411, GroupTop = 130, GroupWidth = 200, GroupHeight = 264; // px
constexpr int RowSpacing = 62;  // px between value rows
constexpr int AxisMinDb = -100; // both plot axes: -100 to +20 dB
constexpr int AxisSpanDb = 120;
// Each spin gets this wide range so the arrows never stop at their own limit. The hidden bar's
// range is what actually bounds the value.
constexpr int SpinMin = -5000; // the spins' own range, never reached in use
constexpr int SpinMax = 5000;

// Colours as the processor's artwork gives them (0xBBGGRR).
QColor bgr(unsigned value) {
    // Reads the low byte as red, the next as green and the third as blue.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}
constexpr unsigned MeterLit = 14274337; // cyan
constexpr unsigned MeterUnlit = 2827551;
constexpr unsigned LampLit = 33023; // orange
constexpr unsigned HeadColor = 2763828;
const QColor HeadPlate(218, 224, 232); // light silver, behind the dark heading
constexpr int HeadIndent = 8;          // px, the heading's text from the plate's edge
constexpr unsigned ThresholdBoxColor = 2367769;
constexpr unsigned ThresholdTextColor = 10394264;
constexpr unsigned CurveColor = 8940800;
constexpr unsigned MarkerColor = 11504640;
constexpr const char* WidestThresholdTexts[] = {"+20.0dB", "-90.0dB"};

// The threshold box is small (48 x 14): its font is the largest, up to the window's, at
// which the widest threshold texts fit whole, so no sign or unit is clipped.
void fitThresholdFont(QLineEdit* box) {
    constexpr int SideMargin = 2; // px the line edit keeps free on each side of its text
    constexpr int MinPixelSize = 6;
    // The room is the box width less both margins: 48 - 4 = 44 px for the threshold box.
    const int room = box->width() - 2 * SideMargin;
    QFont f = box->font();
    int size = QFontInfo(f).pixelSize();
    // Steps down one pixel at a time from the box's current pixel size until both widest texts
    // fit. When the loop reaches 6 px it ends without testing that size, so 6 px is kept even if
    // the texts still overflow.
    for (; size > MinPixelSize; --size) {
        f.setPixelSize(size);
        const QFontMetrics fm(f);
        if (std::max(fm.horizontalAdvance(WidestThresholdTexts[0]),
                     fm.horizontalAdvance(WidestThresholdTexts[1])) <= room)
            break;
    }
    f.setPixelSize(size);
    box->setFont(f);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, QRect place) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    return l;
}

LevelBar* makeMeter(QWidget* parent, const char* name, QRect place, int p1, int p2,
                    const QColor& lit1, const QColor& lit2, const QColor& lit3,
                    const QColor& unlit) {
    auto* bar = new LevelBar(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setGeometry(place);
    bar->setPercent1(p1);
    bar->setPercent2(p2);
    bar->setZoneColors(0, unlit, lit1);
    bar->setZoneColors(1, unlit, lit2);
    bar->setZoneColors(2, unlit, lit3);
    return bar;
}

} // namespace

DynamicsEditorWindow::DynamicsEditorWindow(const char* objectName, const char* captionKey,
                                           const char* suffix,
                                           std::span<const ControlCaption> captions,
                                           std::span<const DynamicsParam> params, const Look& look,
                                           LUnitControl& model, EditorServices& services,
                                           QWidget* parent)
    : EditorWindow(objectName, QSize(ClientWidth, ClientHeight), captionKey, suffix, captions,
                   model, services, parent),
      params_(params) {
    auto* head =
        makeLabel(this, "lbHeadProcessor", "Digital audio processor", QRect(60, 18, 300, 22));
    QFont headFont("Times New Roman");
    headFont.setPixelSize(16);
    headFont.setBold(true);
    head->setFont(headFont);
    // The heading keeps its dark artwork colour; our window face is dark too, so the heading
    // sits on a light plate of its own.
    WidgetColours::setText(*head, bgr(HeadColor));
    WidgetColours::setBackground(*head, HeadPlate);
    head->setContentsMargins(HeadIndent, 0, 0, 0);
    // Its negative top puts this label above the client area, out of sight, yet findChild can
    // still reach it by name.
    makeLabel(this, "lbHeadSeries", "MV27TL", QRect(60, -120, 100, 22));
    // Created only when the look asks for it, below the client area and hidden.
    if (look.headUnit)
        makeLabel(this, "lbHeadUnit", "", QRect(60, ClientHeight + 20, 100, 22))->hide();

    plot_ = new XYPlot(this);
    plot_->setObjectName(look.plot);
    plot_->setGeometry(PlotLeft, PlotTop, look.plotWidth, PlotHeight);
    plot_->setXAxis(AxisMinDb, AxisSpanDb);
    plot_->setYAxis(AxisMinDb, AxisSpanDb);
    // Channel 0 carries the transfer curve and channel 1 the marker. The subclasses'
    // DrawTransferCurve fills these channels by those indices, so their order here matters.
    plot_->addChannel({bgr(CurveColor), 2, Qt::SolidLine, false, 5});
    plot_->addChannel({bgr(MarkerColor), 5, Qt::DotLine, true, 5});
    makeLabel(this, look.inputLabel, "In", QRect(204, 410, 40, 16));
    makeLabel(this, look.outputLabel, "Out", QRect(20, 218, 30, 16));

    auto* group = new QWidget(this);
    group->setObjectName(look.group);
    group->setGeometry(GroupLeft, GroupTop, GroupWidth, GroupHeight);
    buildThreshold(group, look);
    // Starts at 1 because parameter 0 is the threshold, which buildThreshold has already placed.
    // For example, with four parameters and firstRowTop 49, the rows start at 49, 111 and 173 px.
    for (int i = 1; i < static_cast<int>(params_.size()); ++i)
        buildRow(group, i, look.firstRowTop + (i - 1) * RowSpacing);
}

void DynamicsEditorWindow::buildThreshold(QWidget* group, const Look& look) {
    // The threshold is always params_[0]. It is the only parameter with a visible slider instead
    // of a hidden bar with spin arrows.
    const DynamicsParam& p = params_[0];
    auto* strip = new QWidget(group);
    strip->setObjectName("rzgThreshold");
    strip->setGeometry(100, 5, 89, 256);
    WidgetColours::setBackground(*strip, QColor(0x20, 0x20, 0x20));

    auto* box = new EditBox(strip);
    box->setObjectName(p.box);
    box->setGeometry(32, 12, 48, 14);
    box->setFrame(false);
    box->setAlignment(Qt::AlignCenter);
    box->setTextMargins(0, 0, 0, 0);
    // Must run after setGeometry, because the fitting reads the box's width.
    fitThresholdFont(box);
    box->setText(p.designText);
    WidgetColours::setEditColours(*box, bgr(ThresholdTextColor), bgr(ThresholdBoxColor));
    // The index captured here is what routes the commit back to this parameter's bar and rule.
    connect(box, &EditBox::committed, this, [this] { boxCommit(0); });

    auto* slider = new TrackBar(Qt::Vertical, strip);
    slider->setObjectName(p.bar);
    slider->setGeometry(35, 27, 20, 206);
    slider->setRange(p.min, p.max);
    slider->setPageSize(p.pageSize);
    // Before the first load, the slider stands at the design position and the box shows the
    // matching design text.
    slider->setPosition(p.designPosition);
    connect(slider, &TrackBar::changed, this, [this] { barChange(0); });

    const QColor red(Qt::red), yellow(Qt::yellow);
    // With a limit lamp, the strip stacks a full-height input meter, a short lamp near its top,
    // and the level meter below the lamp. Without one, only a full-height level meter is made.
    // Either way that meter is named pbLevel, so meter("pbLevel") finds it in both layouts.
    if (look.limitLamp) {
        const QColor lamp = bgr(LampLit);
        makeMeter(strip, "pbLevelInA", QRect(72, 30, 7, 197), 71, 28, bgr(MeterLit), yellow, red,
                  bgr(MeterUnlit));
        makeMeter(strip, "pbLimit", QRect(72, 31, 7, 15), 70, 20, lamp, lamp, lamp,
                  bgr(MeterUnlit));
        if (look.outputMeter)
            makeMeter(strip, "pbLevel", QRect(72, 46, 7, 181), 71, 28, Qt::cyan, yellow, red,
                      bgr(MeterUnlit));
        else
            makeMeter(strip, "pbLevel", QRect(72, 46, 7, 181), 61, 31, bgr(MeterLit), bgr(MeterLit),
                      red, bgr(MeterUnlit));
    } else {
        makeMeter(strip, "pbLevel", QRect(72, 30, 7, 197), 71, 28, bgr(MeterLit), yellow, red,
                  bgr(MeterUnlit));
    }

    auto* caption = makeLabel(strip, look.thresholdLabel, "Threshold", QRect(3, 238, 80, 16));
    caption->setAlignment(Qt::AlignCenter);
}

void DynamicsEditorWindow::buildRow(QWidget* group, int index, int top) {
    const DynamicsParam& p = params_[index];
    makeLabel(group, p.label, p.label, QRect(9, top, 60, 16))->setAlignment(Qt::AlignCenter);

    auto* box = new EditBox(group);
    box->setObjectName(p.box);
    box->setGeometry(9, top + 22, 42, 21);
    box->setAlignment(Qt::AlignCenter);
    box->setText(p.designText);
    // The window's eventFilter filters this box's keystrokes only when the parameter asks for
    // digits only.
    if (p.digitsOnly) box->installEventFilter(this);
    connect(box, &EditBox::committed, this, [this, index] { boxCommit(index); });

    auto* spin = new UpDown(group);
    spin->setObjectName(p.spin);
    spin->setGeometry(52, top + 23, 16, 21);
    spin->setRange(SpinMin, SpinMax);
    spin->setFocusPolicy(Qt::TabFocus);
    // Each arrow press goes to spinChangingEx with this row's index. The spin's own value is then
    // overwritten with the bar's position.
    spin->setOnChangingEx(
        [this, index](UpDown&, bool&, int, UpDown::Direction d) { spinChangingEx(index, d); });

    makeLabel(group, p.unitLabel, p.unitText, QRect(75, top + 23, 30, 16));

    // The bar is parented to the window itself and never shown. It only holds the value and range,
    // and bar(index) finds it by name.
    auto* hidden = new TrackBar(Qt::Vertical, this);
    hidden->setObjectName(p.bar);
    hidden->setRange(p.min, p.max);
    hidden->setPageSize(p.pageSize);
    hidden->setPosition(p.designPosition);
    hidden->hide();
    connect(hidden, &TrackBar::changed, this, [this, index] { barChange(index); });
}

TrackBar* DynamicsEditorWindow::bar(int index) const {
    // findChild searches all descendants by default, so controls nested in the group or the strip
    // are found too. An index out of range gives nullptr without a lookup.
    return index >= 0 && index < static_cast<int>(params_.size())
               ? findChild<TrackBar*>(params_[index].bar)
               : nullptr;
}

EditBox* DynamicsEditorWindow::box(int index) const {
    return index >= 0 && index < static_cast<int>(params_.size())
               ? findChild<EditBox*>(params_[index].box)
               : nullptr;
}

UpDown* DynamicsEditorWindow::spin(int index) const {
    // Parameters without a spin name, such as the threshold, give nullptr here rather than a
    // search for a null name.
    if (index < 0 || index >= static_cast<int>(params_.size()) || !params_[index].spin)
        return nullptr;
    return findChild<UpDown*>(params_[index].spin);
}

LevelBar* DynamicsEditorWindow::meter(const char* name) const {
    return findChild<LevelBar*>(name);
}

void DynamicsEditorWindow::setBoxText(int index, const std::string& text) {
    if (EditBox* b = box(index)) b->setText(QString::fromStdString(text));
}

int DynamicsEditorWindow::loadBar(int index, int position) {
    TrackBar* b = bar(index);
    // With no bar, the requested position is returned unchanged.
    if (!b) return position;
    b->setPosition(position);
    // Returns the bar's own position after setPosition, so a value outside the bar's range comes
    // back as the bar holds it.
    return b->position();
}

void DynamicsEditorWindow::barChange(int index) {
    // While a spin press is being handled, the bar moves under Updating. This return stops the
    // change from being stored a second time from here.
    if (Updating != 0) return;
    TrackBar* b = bar(index);
    if (!b) return;
    const DynamicsParam& p = params_[index];
    const bool threshold = p.rule == DynamicsEntry::BoxRule::Threshold;
    // Only the threshold writes its box on every bar move. The other boxes are written by the spin
    // and commit paths.
    if (threshold) setBoxText(index, DynamicsEntry::thresholdText(b->position()));
    store(p.paramNumber, b->position());
    if (threshold) DrawTransferCurve();
}

void DynamicsEditorWindow::spinChangingEx(int index, UpDown::Direction direction) {
    if (Updating != 0) return; // also the nested request of the spin's own position below
    TrackBar* b = bar(index);
    if (!b) return;
    // Holding Updating at 1 makes barChange ignore the bar moves below. It also makes this method
    // ignore the request caused by setting the spin's position.
    Updating = 1;
    const int position = b->position();
    // Moves one step, only while the bar is inside its range. At a limit the position stays and is
    // still written back and stored.
    if (direction == UpDown::Direction::Up && position < b->maximum())
        b->setPosition(position + 1);
    else if (direction == UpDown::Direction::Down && position > b->minimum())
        b->setPosition(position - 1);
    if (UpDown* s = spin(index)) s->setPosition(b->position());
    const DynamicsParam& p = params_[index];
    // The box text and the stored value are both taken from the bar after the step, so they always
    // agree with it.
    setBoxText(index, DynamicsEntry::boxText(p.rule, b->position()));
    store(p.paramNumber, b->position());
    if (p.redraws) DrawTransferCurve();
    Updating = 0;
}

void DynamicsEditorWindow::boxCommit(int index) {
    TrackBar* b = bar(index);
    EditBox* e = box(index);
    if (!b || !e) return;
    const DynamicsParam& p = params_[index];
    // The bar's range and current position go to the reader so it can clamp the typed value and
    // spot an unchanged entry.
    const auto entry = DynamicsEntry::readBox(p.rule, e->text().toStdString(), b->minimum(),
                                              b->maximum(), b->position());
    if (entry.outcome == DynamicsEntry::Outcome::Invalid) {
        QApplication::beep(); // no number: the typed text stays for the user to mend
        return;
    }
    // The typed text is cleared before the box is rewritten in both remaining outcomes.
    e->clear();
    if (entry.outcome == DynamicsEntry::Outcome::Accepted) {
        // Setting the bar is what commits the value: its change handler stores it. The box then
        // shows the bar's position, which the bar may have clamped.
        b->setPosition(entry.position);
        setBoxText(index, DynamicsEntry::boxText(p.rule, b->position()));
    } else {
        // Rejected leaves the bar alone and shows its current value again, with the caret at the
        // end.
        setBoxText(index, DynamicsEntry::boxText(p.rule, b->position()));
        e->moveCaretToEnd();
    }
    // The redraw follows either outcome, for parameters that ask for it.
    if (p.redraws) DrawTransferCurve();
}

bool DynamicsEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Digit-only boxes refuse other typed characters; editing and navigation keys pass.
    if (event->type() == QEvent::KeyPress) {
        // Keys such as Backspace, the arrows or Tab carry no printable text, so they pass. A sign
        // or decimal point is printable but not a digit, so it is refused.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        for (QChar c : text) {
            if (c.isPrint() && !c.isDigit()) return true;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}
