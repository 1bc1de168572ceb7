#pragma once
#include "services/DialogServices.h"
#include <QDialog>

#include <string>
#include <string_view>
#include <vector>

class BitmapButton;
class QLabel;
class QTableWidget;

// What the store and recall lists share: a two-column list of presets (number, name), the
// title label and the Cancel button. Each row reads as a fixed-width text line of 25
// characters: five blanks, the preset number (U01..U30 or F00), "=", two blanks and the
// 14-character name. The names are held as the processor's 14 bytes (GBK, blank-padded) and
// shown decoded.
class PresetListDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int NameSize = 14;      // bytes of a preset name
    static constexpr int RowPrefixSize = 11; // characters before the name
    static constexpr int RowSize = 25;       // characters of a row without its CR LF

    QLabel* lPresetSelect = nullptr;
    QTableWidget* vledPresetName = nullptr;
    BitmapButton* bnCancel = nullptr;

    int RowCount() const { return int(names_.size()); }
    // Row 0..RowCount()-1 as one line: "     U01=  Default Preset".
    QString RowText(int row) const;
    // Every row followed by CR LF, as the list's text.
    QString ListText() const;
    // The 14 name bytes of a row; empty for a row out of range.
    std::string NameBytes(int row) const;
    // The row's name field takes the name: cut to 14 bytes, blank-padded, a NUL shown as a
    // blank. Every other row is unchanged; a row out of range changes nothing.
    void SetPresetName(int row, std::string_view name);

    // A row of the grid was picked (row 1 is the list's first row, either column).
    virtual void vledPresetNameSelectCell(int col, int row) = 0;
    void bnCancelClick();
    // Cancel and the title bar's close: the focus back on the list for the next opening,
    // then closes.
    void reject() override;
    void FormShow();

protected:
    // firstNumber: 0 for a list that starts with F00, 1 for one that starts with U01.
    PresetListDialog(QWidget* parent, const char* name, int rows, int firstNumber,
                     const char* titleKey, DialogServices& services);

    // The preset number text of a row: "F00" or "U01".."U30".
    QString numberText(int row) const;
    // The name of grid row r (1-based) as text.
    QString nameText(int gridRow) const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showRow(int row);

    DialogServices& services_;

    std::vector<std::string> names_;
    int firstNumber_;
    const char* titleKey_;
};
