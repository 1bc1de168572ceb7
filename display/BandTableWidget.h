#pragma once

// The band table as a component: a group box whose rows of edits, type lists and
// bypass buttons show a BandTable, and whose own input goes to it. The EQ editors
// keep their tables hidden and use only the band operations and the change event;
// everything they call is forwarded to the BandTable, which holds all behaviour.
//
// The rows' widgets (some 300 for the 50-row table) are built when the table is first shown
// or first hands one of them out; a table that stays hidden never builds them.

#include "display/BandTable.h"

#include <QGroupBox>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class BandTableWidget : public QGroupBox {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(BandTableWidget* sender)>;
    using EditMouseDownHandler = std::function<void(BandTableWidget* sender, Qt::MouseButton,
                                                    Qt::KeyboardModifiers, int x, int y)>;
    using TypeWheelHandler = std::function<void(QComboBox* sender, Qt::KeyboardModifiers, int delta,
                                                QPoint pos, bool& handled)>;

    BandTableWidget(BandTableRules rules, QWidget* parent);
    ~BandTableWidget() override;

    BandTable& table() { return table_; }
    const BandTable& table() const { return table_; }

    // OnChange: called synchronously at the end of every band setter and table input.
    void setOnChange(ChangeHandler handler);
    void setOnEditMouseDown(EditMouseDownHandler handler) { onEditMouseDown_ = std::move(handler); }
    void setOnPeqTypeMouseWheel(TypeWheelHandler handler) { onTypeWheel_ = std::move(handler); }

    double GetFreqValue(int band) const { return table_.GetFreqValue(band); }
    double GetGainValue(int band) const { return table_.GetGainValue(band); }
    double GetQValue(int band) const { return table_.GetQValue(band); }
    int GetTypeValue(int band) const { return table_.GetTypeValue(band); }
    bool GetBypassValue(int band) const { return table_.GetBypassValue(band); }
    void SetFreqValue(int band, double hz) { table_.SetFreqValue(band, hz); }
    void SetGainValue(int band, double db) { table_.SetGainValue(band, db); }
    void SetQValue(int band, double qCode) { table_.SetQValue(band, qCode); }
    void SetTypeValue(int band, int type) { table_.SetTypeValue(band, type); }
    void SetBypassValue(int band, bool bypass) { table_.SetBypassValue(band, bypass); }
    void SetEqParamValue(int band, double hz, double qCode, double db, int type, bool bypass) {
        table_.SetEqParamValue(band, hz, qCode, db, type, bypass);
    }
    void SetNowIndex(int band) { table_.SetNowIndex(band); }
    int GetNowIndex() const { return table_.GetNowIndex(); }
    int GetChannelNumber() const { return table_.GetChannelNumber(); }
    void SetColor(int row, ColorBgr color) { table_.SetColor(row, color); }
    void ChangeLanguage() { table_.ChangeLanguage(); }
    virtual void Change() { table_.Change(); }

    // The property setters may lay the table out, so they first pass on the size (a
    // hidden widget gets no resize event).
    void SetChannelNumber(int value) {
        syncSize();
        table_.SetChannelNumber(value);
    }
    void SetUpdownVisable(bool value) {
        syncSize();
        table_.SetUpdownVisable(value);
    }
    void SetTitleVisable(bool value) {
        syncSize();
        table_.SetTitleVisable(value);
    }
    void SetTopBottomSpace(int value) { table_.SetTopBottomSpace(value); }
    void SetLabelColor(ColorBgr value) {
        syncSize();
        table_.SetLabelColor(value);
    }
    void SetEditBackColor(ColorBgr value) {
        syncSize();
        table_.SetEditBackColor(value);
    }
    void SetBypassBackColor(ColorBgr value) {
        syncSize();
        table_.SetBypassBackColor(value);
    }

    // The row's controls; the first call builds the table's widgets.
    QLineEdit* frequencyEdit(int row) const;
    QLineEdit* qEdit(int row) const;
    QLineEdit* gainEdit(int row) const;
    QComboBox* typeList(int row) const;
    QWidget* bypassControl(int row) const;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct RowWidgets {
        QLabel* number = nullptr;
        QLineEdit* frequency = nullptr;
        QLineEdit* q = nullptr;
        QLineEdit* gain = nullptr;
        QComboBox* type = nullptr;
        QPushButton* button = nullptr;
        QCheckBox* check = nullptr;
        QSpinBox* frequencySpin = nullptr;
        QSpinBox* qSpin = nullptr;
        QSpinBox* gainSpin = nullptr;
    };
    void syncSize() { table_.setSize(width(), height()); }
    // Builds the captions and rows once and shows the table in them.
    void ensureWidgets();
    const RowWidgets& rowWidgets(int row) const;
    void buildRow(int r);
    void showRow(int r);
    void showAll();
    void commitEdit(QLineEdit* edit, bool focusLost);
    int rowOf(const QObject* control) const;

    BandTable table_;
    bool widgetsBuilt_ = false;
    std::vector<QLabel*> captions_;
    std::vector<RowWidgets> rows_;
    ChangeHandler onChange_;
    EditMouseDownHandler onEditMouseDown_;
    TypeWheelHandler onTypeWheel_;
};
