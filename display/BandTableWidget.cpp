/*
 * Shows a BandTable in Qt widgets and sends the widgets' input back into it. The widgets are built
 * once, by ensureWidgets, when the box is first shown or first hands out a control. Until then the
 * table's onRowShown callback returns at once, and the build shows the whole table. Display runs
 * one way: showRow copies a row's texts, colours, rectangles and visibility into its widgets.
 * Input runs the other way, through signal lambdas and through the event filter, which finds the
 * row from a property stored on each edit and type list.
 */
#include "display/BandTableWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QWheelEvent>

namespace {

// Each edit and type list stores its row index under this property name. rowOf reads it and
// returns −1 for controls that lack it, so the event filter passes those controls on unchanged.
constexpr char RowProperty[] = "bandRow";

// Negative widths or heights from the layout are clamped to zero before the geometry is set.
void place(QWidget* w, const BandRect& r) {
    w->setGeometry(r.left, r.top, std::max(r.width, 0), std::max(r.height, 0));
}

// Sets all three text roles, so one call colours labels (WindowText), edits (Text) and buttons or
// check boxes (ButtonText).
void setTextColor(QWidget* w, ColorBgr c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Text, toQColor(c));
    p.setColor(QPalette::WindowText, toQColor(c));
    p.setColor(QPalette::ButtonText, toQColor(c));
    w->setPalette(p);
}

void setBackColor(QWidget* w, QPalette::ColorRole role, ColorBgr c) {
    QPalette p = w->palette();
    p.setColor(role, toQColor(c));
    w->setPalette(p);
}

// Sets the text only when it differs, because setText moves the caret to the end and would disturb
// typing in an edit whose text has not changed.
void setTextKeepingCaret(QLineEdit* e, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (e->text() != t) e->setText(t);
}

} // namespace

BandTableWidget::BandTableWidget(BandTableRules rules, QWidget* parent)
    : QGroupBox(parent), table_(std::move(rules)) {
    resize(table_.width(), table_.height());
    // The table reports a changed row, or −1 for every row. Before the widgets exist there is
    // nothing to update.
    table_.onRowShown = [this](int row) {
        if (!widgetsBuilt_) return; // the build shows the table as it is then
        if (row < 0)
            showAll();
        else
            showRow(row);
    };
}

void BandTableWidget::ensureWidgets() {
    // Caption texts are set only here; showAll later changes only their visibility, colour and
    // place.
    if (widgetsBuilt_) return;
    widgetsBuilt_ = true;
    for (const auto& c : table_.captions()) {
        auto* label = new QLabel(QString::fromStdString(c), this);
        label->setAlignment(Qt::AlignCenter);
        captions_.push_back(label);
    }
    // One RowWidgets per table row, each filled by buildRow.
    rows_.resize(static_cast<std::size_t>(table_.rowCount()));
    for (int r = 0; r < table_.rowCount(); ++r)
        buildRow(r);
    showAll();
}

void BandTableWidget::setVisible(bool visible) {
    // Builds before showing, so the widgets exist when the box becomes visible.
    if (visible) ensureWidgets();
    QGroupBox::setVisible(visible);
}

void BandTableWidget::showEvent(QShowEvent* event) {
    ensureWidgets(); // shown with its parent, without a call of its own
    QGroupBox::showEvent(event);
}

BandTableWidget::~BandTableWidget() {
    // Both callbacks capture this, so they are cleared before the members are torn down.
    table_.onRowShown = nullptr;
    table_.onChange = nullptr;
}

void BandTableWidget::setOnChange(ChangeHandler handler) {
    onChange_ = std::move(handler);
    // The table gets a wrapper that passes this box as the sender. An empty handler leaves the
    // table's onChange empty, so Change() does nothing.
    if (onChange_)
        table_.onChange = [this] { onChange_(this); };
    else
        table_.onChange = nullptr;
}

void BandTableWidget::buildRow(int r) {
    RowWidgets& w = rows_[static_cast<std::size_t>(r)];
    const bool simple = table_.rules().simpleLayout;
    w.number = new QLabel(QString::number(r + 1), this);
    w.number->setAlignment(Qt::AlignCenter);
    QFont f = w.number->font();
    f.setPointSize(12);
    w.number->setFont(f);
    auto makeEdit = [&]() {
        auto* e = new QLineEdit(this);
        e->setAlignment(Qt::AlignCenter);
        e->setMaxLength(7);
        // The row property and the event filter let Return, focus loss and mouse presses in any
        // edit reach eventFilter with the row known.
        e->setProperty(RowProperty, r);
        e->installEventFilter(this);
        return e;
    };
    w.frequency = makeEdit();
    w.q = makeEdit();
    w.gain = makeEdit();
    w.type = new QComboBox(this);
    w.type->setProperty(RowProperty, r);
    w.type->installEventFilter(this);
    // activated fires only on a user's choice, not on setCurrentIndex, so showRow never feeds a
    // selection back into typeSelected.
    connect(w.type, &QComboBox::activated, this,
            [this, r](int index) { table_.typeSelected(r, index); });
    // The rules choose either a check box or a push button for bypass; exactly one is built, and
    // both call bypassClicked.
    if (table_.rules().bypassCheckBox) {
        w.check = new QCheckBox(QString::fromStdString(table_.rules().bypassCaption), this);
        connect(w.check, &QCheckBox::clicked, this, [this, r] { table_.bypassClicked(r); });
    } else {
        w.button = new QPushButton(this);
        w.button->setAutoFillBackground(true);
        connect(w.button, &QPushButton::clicked, this, [this, r] { table_.bypassClicked(r); });
    }
    if (!simple) return; // the main table's spinners are never placed, so they are not built
    auto makeSpin = [&](int lo, int hi, int start, BandTable::Spinner which) {
        auto* s = new QSpinBox(this);
        s->setRange(lo, hi);
        // The start value is set before valueChanged is connected, so building a spinner never
        // calls spinnerClicked.
        s->setValue(start);
        s->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        connect(s, &QSpinBox::valueChanged, this,
                [this, r, which](int v) { table_.spinnerClicked(r, which, v); });
        return s;
    };
    w.frequencySpin = makeSpin(FreqPositionMin, FreqPositionMax, 0, BandTable::Spinner::Frequency);
    w.qSpin = makeSpin(0, 100, 20, BandTable::Spinner::Q);
    w.gainSpin = makeSpin(-24, 24, 0, BandTable::Spinner::Gain);
}

void BandTableWidget::showRow(int r) {
    // Rows outside the built widgets are ignored.
    if (r < 0 || r >= static_cast<int>(rows_.size())) return;
    const BandRow& row = table_.row(r);
    RowWidgets& w = rows_[static_cast<std::size_t>(r)];
    setTextColor(w.number, table_.rowNumberColor(r));
    setTextKeepingCaret(w.frequency, row.frequencyText);
    setTextKeepingCaret(w.q, row.qText);
    setTextKeepingCaret(w.gain, row.gainText);
    for (QLineEdit* e : {w.frequency, w.q, w.gain}) {
        setTextColor(e, row.editColor);
        setBackColor(e, QPalette::Base, row.editBackColor);
    }
    {
        const QSignalBlocker block(w.type);
        // Items are rebuilt only when their count differs. A typeIndex of −1 leaves no item
        // selected. The blocker keeps these calls from emitting the combo box's signals.
        if (w.type->count() != static_cast<int>(row.typeItems.size())) {
            w.type->clear();
            for (const auto& item : row.typeItems)
                w.type->addItem(QString::fromStdString(item));
        }
        w.type->setCurrentIndex(row.typeIndex);
    }
    if (w.button) {
        w.button->setText(QString::fromStdString(row.bypassCaption));
        setBackColor(w.button, QPalette::Button, row.bypassColor);
    }
    if (w.check) w.check->setChecked(row.bypass);
    // The bypass control is handled separately below, since it is either the button or the check
    // box.
    for (QWidget* c : std::initializer_list<QWidget*>{w.number, w.frequency, w.q, w.gain, w.type})
        c->setVisible(row.visible);
    place(w.number, row.label);
    place(w.frequency, row.frequencyEdit);
    place(w.q, row.qEdit);
    place(w.gain, row.gainEdit);
    place(w.type, row.typeList);
    QWidget* bypass = bypassControl(r);
    place(bypass, row.bypassButton);
    bypass->setVisible(row.visible);
    // Spinners exist only in the plain table, so their null pointer marks the main layout.
    if (w.frequencySpin) {
        place(w.frequencySpin, row.frequencySpin);
        place(w.qSpin, row.qSpin);
        place(w.gainSpin, row.gainSpin);
        for (QSpinBox* s : {w.frequencySpin, w.qSpin, w.gainSpin})
            s->setVisible(row.visible);
    }
}

void BandTableWidget::showAll() {
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        // Captions show when titles are on or in the plain layout. Captions without a matching
        // rectangle keep their old place.
        captions_[i]->setVisible(table_.captionsVisible());
        setTextColor(captions_[i], table_.GetLabelColor());
        if (i < table_.captionRects().size()) place(captions_[i], table_.captionRects()[i]);
    }
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        showRow(r);
}

// Handing out a control builds the widgets, which changes nothing the table holds.
const BandTableWidget::RowWidgets& BandTableWidget::rowWidgets(int row) const {
    const_cast<BandTableWidget*>(this)->ensureWidgets();
    // at() throws std::out_of_range for a row outside the table.
    return rows_.at(static_cast<std::size_t>(row));
}

QLineEdit* BandTableWidget::frequencyEdit(int row) const {
    return rowWidgets(row).frequency;
}
QLineEdit* BandTableWidget::qEdit(int row) const {
    return rowWidgets(row).q;
}
QLineEdit* BandTableWidget::gainEdit(int row) const {
    return rowWidgets(row).gain;
}
QComboBox* BandTableWidget::typeList(int row) const {
    return rowWidgets(row).type;
}

QWidget* BandTableWidget::bypassControl(int row) const {
    const RowWidgets& w = rowWidgets(row);
    // Returns the push button when one was built, otherwise the check box.
    return w.button ? static_cast<QWidget*>(w.button) : static_cast<QWidget*>(w.check);
}

void BandTableWidget::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // A hidden widget gets no resize event, which is why the property setters also pass on the
    // size.
    table_.setSize(width(), height());
}

void BandTableWidget::paintEvent(QPaintEvent* event) {
    QGroupBox::paintEvent(event);
    // The table lays itself out again only when its size differs from the last layout.
    table_.RePaint();
}

int BandTableWidget::rowOf(const QObject* control) const {
    const QVariant v = control->property(RowProperty);
    return v.isValid() ? v.toInt() : -1;
}

void BandTableWidget::commitEdit(QLineEdit* edit, bool focusLost) {
    const int r = rowOf(edit);
    const RowWidgets& w = rows_[static_cast<std::size_t>(r)];
    const std::string text = edit->text().toStdString();
    bool ok = true;
    // The edit that was committed selects the parse rule. Only the Q edit uses focusLost, where
    // the rules may limit the typed Q.
    if (edit == w.frequency)
        ok = table_.frequencyTyped(r, text);
    else if (edit == w.q)
        ok = table_.qTyped(r, text, focusLost);
    else
        ok = table_.gainTyped(r, text);
    // end(false) moves the caret to the end without selecting any text.
    if (!ok) edit->end(false); // refused text: the stored value is back, caret to the end
}

bool BandTableWidget::eventFilter(QObject* watched, QEvent* event) {
    const int r = rowOf(watched);
    if (r < 0) return QGroupBox::eventFilter(watched, event);
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return and Enter commit the edit and are consumed, so the group box and its parents
            // never receive them.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commitEdit(edit, false);
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost because another window became active, or because a popup opened, does not
            // commit half-typed text.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                commitEdit(edit, true);
            break;
        }
        case QEvent::MouseButtonPress: {
            // The table is told first, then the handler gets the press position in the edit's own
            // coordinates. The press is not consumed, so the edit still handles it.
            table_.editMouseDown(r);
            if (onEditMouseDown_) {
                auto* m = static_cast<QMouseEvent*>(event);
                const QPoint p = m->position().toPoint();
                onEditMouseDown_(this, m->button(), m->modifiers(), p.x(), p.y());
            }
            break;
        }
        default:
            break;
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(watched)) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            bool handled = true;
            if (onTypeWheel_)
                onTypeWheel_(combo, wheel->modifiers(), wheel->angleDelta().y(),
                             wheel->position().toPoint(), handled);
            // A handler that clears handled lets the event reach the combo box, which may then
            // change the type.
            return handled; // the wheel never changes the type by itself
        }
    }
    return QGroupBox::eventFilter(watched, event);
}
