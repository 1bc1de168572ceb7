/*
 * Builds a delay window from its DelayWindowSpec: per row a group box with a picture, three unit
 * edits, a vertical slider and labels, and on a hidden black panel the row's picture, caption,
 * time label and dashed line. Handlers find controls again by the names rowName gives, so every
 * lookup depends on the names built here. A slider move redraws its row through showRow, writes
 * the word with SetDelay and mirrors it to the row's link group. Edits and drags only set a
 * slider's position.
 */
#include "editors/dynamics/DelayEditorWindow.h"

#include "device/LUnitControl.h"
#include "platform/EditBox.h"
#include "platform/TrackBar.h"
#include "platform/WidgetColours.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>

namespace {
using DelayUnits::Unit;

constexpr int BoxWidth = 89;        // px
constexpr int BoxHeight = 310;      // px
constexpr int BoxTop = 110;         // px
constexpr int SliderPageSize = 100; // word steps
constexpr int PanelWidth = 520;     // px
constexpr int PanelHeight = 234;    // px
constexpr int PictureSize = 30;     // px
// Same value as DelayUnits::PictureBaseLeft, the picture's left at word 0; the caption label is
// this wide, so it ends where the picture starts.
constexpr int PictureLeft = 40;     // px, at word 0

enum class Kind { Image, Edit, UnitLabel, Slider, RowLabel };

// The controls of one row's group box, in tab order for the edits and the slider.
struct RowControl {
    const char* prefix;
    Kind kind;
    QRect rect;
    // Read only for edits, where the commit lambda captures it; the other kinds never read it.
    Unit unit;        // edits
    const char* text; // unit labels
};

// The row label carries no prefix: buildRow names it from the spec's gainLabelNames and sets its
// geometry itself, skipping the shared naming step.
constexpr RowControl RowControls[] = {
    {"imDelaySlider", Kind::Image, {0, 0, BoxWidth, BoxHeight}, Unit::Ms, nullptr},
    {"edDelayMs", Kind::Edit, {6, 222, 52, 20}, Unit::Ms, nullptr},
    {"edDelayM", Kind::Edit, {6, 246, 52, 20}, Unit::Metre, nullptr},
    {"edDelayFt", Kind::Edit, {6, 270, 52, 20}, Unit::Foot, nullptr},
    {"isDelay", Kind::Slider, {26, 12, 36, 200}, Unit::Ms, nullptr},
    {"lbDelayMs", Kind::UnitLabel, {62, 222, 24, 20}, Unit::Ms, "ms"},
    {"lbDelayM", Kind::UnitLabel, {62, 246, 24, 20}, Unit::Metre, "m"},
    {"lbDelayFt", Kind::UnitLabel, {62, 270, 24, 20}, Unit::Foot, "ft"},
    {nullptr, Kind::RowLabel, {6, 292, 77, 16}, Unit::Ms, nullptr},
};

// Colours of the rows' captions on the delay-line panel.
constexpr const char* ShowColours[] = {"red", "lime", "yellow", "blue", "fuchsia", "aqua"};
} // namespace

DelayEditorWindow::DelayEditorWindow(const DelayWindowSpec& family, LUnitControl& model,
                                     EditorServices& services, QWidget* parent)
    : EditorWindow(family.objectName, family.clientSize, family.captionKey, "", family.captions,
                   model, services, parent),
      family_(family) {
    Channel = family.firstChannel;
    // Placed just right of the client area and hidden; every row's delay line lives on it.
    auto* panel = new QWidget(this);
    panel->setObjectName(QString("plFftDelay") + family.side);
    panel->setGeometry(family.clientSize.width() + 10, 0, PanelWidth, PanelHeight);
    WidgetColours::setBackground(*panel, Qt::black);
    panel->setVisible(false);
    // showRow needs the controls of both builds, looks them up by name, and does nothing if any is
    // missing.
    for (int r = 0; r < family.rows; ++r) {
        buildRow(r);
        buildLine(panel, r);
        showRow(r, 0);
    }
}

// The row character is firstRowChar + row, so with firstRowChar '1' row 2 appends '3'.
QString DelayEditorWindow::rowName(const char* prefix, int row) const {
    return QString(prefix) + family_.side + QChar(char(family_.firstRowChar + row));
}

void DelayEditorWindow::buildRow(int r) {
    auto* box = new QGroupBox(this);
    box->setObjectName(rowName("rzgGain", r));
    // A spec array shorter than rows leaves later rows at 0 instead of reading past the span; the
    // caption, label name and picture top below follow the same rule.
    const int left = r < int(family_.boxLefts.size()) ? family_.boxLefts[r] : 0;
    box->setGeometry(left, BoxTop, BoxWidth, BoxHeight);
    // Rows past activeRows have no channel: their edits and slider exist so names resolve, but are
    // disabled.
    const bool active = r < family_.activeRows;
    for (const RowControl& c : RowControls) {
        QWidget* w = nullptr;
        switch (c.kind) {
        case Kind::Image:
            w = new QLabel(box);
            break;
        case Kind::RowLabel: {
            auto* label =
                new QLabel(r < int(family_.rowCaptions.size()) ? family_.rowCaptions[r] : "", box);
            label->setAlignment(Qt::AlignCenter);
            label->setObjectName(r < int(family_.gainLabelNames.size()) ? family_.gainLabelNames[r]
                                                                        : "");
            label->setGeometry(c.rect);
            continue;
        }
        case Kind::UnitLabel:
            w = new QLabel(c.text, box);
            break;
        case Kind::Edit: {
            auto* edit = new EditBox(box);
            // The tag carries the row to edDelayCommit; the captured unit lets one handler serve
            // all three boxes, and "0.000" is the three-decimal text of word 0.
            edit->setTag(r);
            edit->setText("0.000");
            edit->setFrame(false);
            edit->setAlignment(Qt::AlignCenter);
            edit->setEnabled(active);
            const Unit unit = c.unit;
            connect(edit, &EditBox::committed, this,
                    [this, edit, unit] { edDelayCommit(edit, unit); });
            w = edit;
            break;
        }
        case Kind::Slider: {
            auto* bar = new TrackBar(Qt::Vertical, box);
            // Range 0..maxWord (32640 on OutputScale, 65280 on InputScale), so one step is one
            // delay word; the tag gives isDelayChange the row.
            bar->setTag(r);
            bar->setRange(0, family_.scale.maxWord);
            bar->setPageSize(SliderPageSize);
            bar->setEnabled(active);
            connect(bar, &TrackBar::changed, this, [this, bar] { isDelayChange(bar); });
            w = bar;
            break;
        }
        }
        w->setObjectName(rowName(c.prefix, r));
        w->setGeometry(c.rect);
    }
}

void DelayEditorWindow::buildLine(QWidget* panel, int r) {
    const int top = r < int(family_.pictureTops.size()) ? family_.pictureTops[r] : 0;
    auto* picture = new QLabel(panel);
    picture->setObjectName(rowName("imDelay", r));
    picture->setGeometry(PictureLeft, top, PictureSize, PictureSize);
    WidgetColours::setBackground(*picture, QColor("gray"));
    auto* show = new QLabel(QString(family_.side) + QChar(char(family_.firstRowChar + r)), panel);
    show->setObjectName(rowName("lbDelayShow", r));
    show->setGeometry(0, top, PictureLeft, PictureSize);
    WidgetColours::setText(*show, QColor(ShowColours[r % std::size(ShowColours)]));
    auto* time = new QLabel("0.00ms", panel);
    time->setObjectName(rowName("lbFftDelayTime", r));
    WidgetColours::setText(*time, Qt::white);
    auto* line = new QLabel(panel);
    line->setObjectName(rowName("lbDelayLine", r));
    // QLabel has no tag, so the row is kept in a dynamic property that the mouse handlers read
    // back.
    line->setProperty("tag", r);
    // Centred on the picture: with lineHeight 10 the line top is top + (30 - 10) / 2 = top + 10.
    line->setGeometry(family_.lineLeft, top + (PictureSize - family_.lineHeight) / 2,
                      family_.lineWidth, family_.lineHeight);
    WidgetColours::setText(*line, QColor("green"));
    // Tracking delivers moves without a pressed button, so the move handler can switch the cursor
    // over the grab zone.
    line->setMouseTracking(true);
    line->installEventFilter(this);
}

TrackBar* DelayEditorWindow::slider(int row) const {
    return findChild<TrackBar*>(rowName("isDelay", row));
}

// With OutputScale, a 450 px line and p 16320, pictureLeft gives 16320 × 360 / 32640 + 40 = 220;
// the time label goes right of the picture, and the line gets (220 − 40) / 6 = 30 dashes.
void DelayEditorWindow::showRow(int r, int p) {
    auto* ms = findChild<EditBox*>(rowName("edDelayMs", r));
    auto* m = findChild<EditBox*>(rowName("edDelayM", r));
    auto* ft = findChild<EditBox*>(rowName("edDelayFt", r));
    auto* picture = findChild<QLabel*>(rowName("imDelay", r));
    auto* line = findChild<QLabel*>(rowName("lbDelayLine", r));
    auto* time = findChild<QLabel*>(rowName("lbFftDelayTime", r));
    if (!ms || !m || !ft || !picture || !line || !time) return;
    const int left = DelayUnits::pictureLeft(p, line->width(), family_.scale.maxWord);
    picture->move(left, picture->y());
    time->move(left + picture->width(), picture->y() + picture->height() / 4);
    m->setText(QString::fromStdString(DelayUnits::formatPosition(family_.scale, Unit::Metre, p)));
    ft->setText(QString::fromStdString(DelayUnits::formatPosition(family_.scale, Unit::Foot, p)));
    ms->setText(QString::fromStdString(DelayUnits::formatPosition(family_.scale, Unit::Ms, p)));
    time->setText(ms->text() + "ms");
    line->setText(QString::fromStdString(DelayUnits::dashes(left - DelayUnits::PictureBaseLeft)));
}

void DelayEditorWindow::isDelayChange(TrackBar* bar) {
    // Updating is 1 while loading and, for a guarded spec, while mirroring, so those slider moves
    // neither store nor mirror.
    if (Updating == 1) return;
    const int r = bar->tag();
    if (r < 0 || r >= family_.activeRows) return;
    const int p = bar->position();
    auto* picture = findChild<QLabel*>(rowName("imDelay", r));
    if (!picture) return;
    showRow(r, p);
    // The mirror below runs this handler for every other member whose slider moves: their
    // delays and this one leave as one edit, which the next move's replaces while it waits.
    const LUnitControl::Edit edit(model_);
    model_.SetDelay(family_.firstChannel + r, std::uint16_t(p));
    // Every slider of a group moves once, so the nesting ends within the group's size; the
    // bound only guards against a slider that never settles.
    if (mirrorDepth_ >= family_.activeRows) return;
    ++mirrorDepth_;
    // showRow has just moved the picture, so its x is passed on for the other rows' pictures.
    MirrorDelay(r, p, picture->x());
    --mirrorDepth_;
}

// Bit i stands for row i. For row 1, group 0b0110 holds bit 1 and is returned, moving rows 1 and
// 2; group 0b1000 does not, so 0b0010 is returned.
int DelayEditorWindow::mirrorRows(int row) const {
    const int group = model_.GetLinkGroup(family_.firstChannel + row);
    return (group >> row & 1) ? group : 1 << row;
}

void DelayEditorWindow::MirrorDelay(int row, int p, int left) {
    // The old value is restored rather than cleared, so a mirror during a load leaves Updating at
    // 1.
    const int saved = Updating;
    if (family_.guardedMirror) Updating = 1;
    const int rows = mirrorRows(row);
    for (int i = 0; i < family_.activeRows; ++i) {
        if (!(rows >> i & 1)) continue;
        TrackBar* bar = slider(i);
        if (!bar) continue;
        bar->setPosition(p);
        // The row shows the slider's own position, which may differ from p if the slider limits
        // it.
        showRow(i, bar->position());
        if (auto* picture = findChild<QLabel*>(rowName("imDelay", i)))
            picture->move(left, picture->y());
    }
    if (family_.guardedMirror) Updating = saved;
}

void DelayEditorWindow::LoadFromModel(LUnitControl* model) {
    if (!model) return;
    const int saved = Updating;
    Updating = 1;
    // Only rows with a channel are loaded; the others keep the word 0 shown when they were built.
    for (int r = 0; r < family_.activeRows; ++r) {
        TrackBar* bar = slider(r);
        if (!bar) continue;
        bar->setPosition(model->GetDelay(family_.firstChannel + r));
        showRow(r, bar->position());
    }
    Updating = saved;
}

void DelayEditorWindow::FormShow() {
    // The base runs first; the load then overwrites every active row's box texts with the model's
    // delays.
    EditorWindow::FormShow();
    LoadFromModel(&model_);
}

// Example on OutputScale: typing 1.01 in the ms box gives 1.01 × 48 = 48.48, rounded to word 48,
// so the slider moves to 48 and the box shows 1.000.
void DelayEditorWindow::edDelayCommit(EditBox* edit, Unit unit) {
    const int r = edit->tag();
    TrackBar* bar = slider(r);
    if (!bar) return;
    const auto shown = [&] {
        return QString::fromStdString(
            DelayUnits::formatPosition(family_.scale, unit, bar->position()));
    };
    if (r < 0 || r >= family_.activeRows) {
        edit->setText(shown()); // a row without a channel keeps its value
        return;
    }
    const DelayUnits::TypedDelay typed = DelayUnits::readTypedDelay(
        family_.scale, unit, edit->text().toStdString(), bar->position());
    switch (typed.kind) {
    case DelayUnits::TypedDelay::NotANumber:
        return; // the text stays as typed
    case DelayUnits::TypedDelay::Reject:
        edit->setText(shown());
        edit->moveCaretToEnd();
        return;
    case DelayUnits::TypedDelay::Accept:
        bar->setPosition(typed.position);
        edit->setText(shown());
        return;
    }
}

void DelayEditorWindow::lbDelayLineMouseDown(QLabel* line, QPoint at) {
    const int r = line->property("tag").toInt();
    auto* picture = findChild<QLabel*>(rowName("imDelay", r));
    if (!picture) return;
    // Any button pressed inside the zone that inDragZone tests, just left of the picture's x,
    // starts a drag.
    if (DelayUnits::inDragZone(at.x(), at.y(), picture->x(), line->height())) Dragging = 1;
}

void DelayEditorWindow::lbDelayLineMouseMove(QLabel* line, QPoint at) {
    const int r = line->property("tag").toInt();
    auto* picture = findChild<QLabel*>(rowName("imDelay", r));
    if (!picture) return;
    if (Dragging != 1) {
        const bool grab = DelayUnits::inDragZone(at.x(), at.y(), picture->x(), line->height());
        line->setCursor(grab ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    TrackBar* bar = slider(r);
    if (!bar || r >= family_.activeRows) return;
    // The slider's maximum is the scale's maxWord from buildRow; the dashes follow the pointer's
    // own travel rather than the picture's left.
    bar->setPosition(DelayUnits::dragPosition(at.x(), line->width(), bar->maximum()));
    line->setText(
        QString::fromStdString(DelayUnits::dashes(DelayUnits::dragTravel(at.x(), line->width()))));
}

void DelayEditorWindow::lbDelayLineMouseUp(QLabel*) {
    // A release on any line ends the drag, whichever row it started on.
    Dragging = 0;
}

bool DelayEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only QLabel targets are handled; every event then goes on to the base filter, whose result
    // is returned.
    auto* line = qobject_cast<QLabel*>(watched);
    if (line) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            lbDelayLineMouseDown(line, static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseMove:
            lbDelayLineMouseMove(line, static_cast<QMouseEvent*>(event)->position().toPoint());
            break;
        case QEvent::MouseButtonRelease:
            lbDelayLineMouseUp(line);
            break;
        default:
            break;
        }
    }
    return EditorWindow::eventFilter(watched, event);
}
