/*
 * Builds the shared preset list: a fixed-size dialog with a title label, a read-only two-column
 * table and a Cancel button. The names live in names_ as fixed 14-byte fields. The table cells and
 * the text accessors (RowText, ListText, NameBytes) are all derived from it, and SetPresetName is
 * the one path that changes a name and refreshes its row. Picks are forwarded to the subclass's
 * vledPresetNameSelectCell with a 1-based row. Translated captions are filled in on every show.
 */
#include "dialogs/PresetListDialog.h"

#include "dialogs/DialogKeys.h"
#include "dialogs/TfmStoreName.h"
#include "platform/BitmapButton.h"
#include "platform/TextCodec.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include <algorithm>

namespace {
constexpr int FormWidth = 240;       // px, client area
constexpr int FormHeight = 420;      // px
constexpr int KeyColumnWidth = 69;   // px
constexpr int NameColumnWidth = 126; // px
constexpr int RowHeight = 18;        // px
constexpr const char* DefaultName = "Default Preset";
constexpr const char* KeyIndent = "     "; // five blanks before the number
constexpr const char* NameIndent = "  ";   // two blanks before the name
} // namespace

// Every row starts as "Default Preset", exactly 14 characters, so it already fills the name field
// without padding.
PresetListDialog::PresetListDialog(QWidget* parent, const char* name, int rows, int firstNumber,
                                   const char* titleKey, DialogServices& services)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      services_(services), names_(std::size_t(rows), std::string(DefaultName)),
      firstNumber_(firstNumber), titleKey_(titleKey) {
    setObjectName(name);
    DialogKeys::attach(*this);
    setFixedSize(FormWidth, FormHeight);

    lPresetSelect = new QLabel(this);
    lPresetSelect->setObjectName("lPresetSelect");
    lPresetSelect->setGeometry(12, 8, FormWidth - 24, 24);
    lPresetSelect->setAlignment(Qt::AlignCenter);
    QFont f = lPresetSelect->font();
    f.setBold(true);
    lPresetSelect->setFont(f);

    vledPresetName = new QTableWidget(rows, 2, this);
    vledPresetName->setObjectName("vledPresetName");
    // The 24 px beyond the two columns leave room for the vertical scroll bar, which is always on.
    vledPresetName->setGeometry(12, 38, KeyColumnWidth + NameColumnWidth + 24, FormHeight - 90);
    vledPresetName->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vledPresetName->setSelectionBehavior(QAbstractItemView::SelectRows);
    vledPresetName->setSelectionMode(QAbstractItemView::SingleSelection);
    vledPresetName->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    vledPresetName->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab leaves the list for Cancel (a table's Tab would walk its 60 cells); arrows move in it.
    vledPresetName->setTabKeyNavigation(false);
    vledPresetName->verticalHeader()->hide();
    vledPresetName->verticalHeader()->setDefaultSectionSize(RowHeight);
    vledPresetName->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vledPresetName->setColumnWidth(0, KeyColumnWidth);
    vledPresetName->setColumnWidth(1, NameColumnWidth);
    // Both items of a row must exist before showRow, which writes into item(row, 0) and item(row,
    // 1) without checking them.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 2; ++c)
            vledPresetName->setItem(r, c, new QTableWidgetItem);
        showRow(r);
    }
    // A click on a row, or Enter on the selected one, picks it.
    connect(vledPresetName, &QTableWidget::cellClicked, this,
            [this](int r, int c) { vledPresetNameSelectCell(c, r + 1); });
    // Qt gives zero-based rows; adding 1 turns them into the grid row that nameText expects.
    connect(vledPresetName, &QTableWidget::cellActivated, this,
            [this](int r, int c) { vledPresetNameSelectCell(c, r + 1); });

    bnCancel = new BitmapButton(this);
    bnCancel->setObjectName("bnCancel");
    bnCancel->setGeometry((FormWidth - 90) / 2, FormHeight - 42, 90, 30);
    connect(bnCancel, &BitmapButton::clicked, this, &PresetListDialog::bnCancelClick);
}

// n is the row plus the first number. In a list starting at F00, row 0 gives "F00" and row 1 gives
// "U01". In a list starting at U01, row 29 gives "U30", padded to two digits.
QString PresetListDialog::numberText(int row) const {
    const int n = row + firstNumber_;
    return n == 0 ? QStringLiteral("F00") : QStringLiteral("U%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The prefix is 5 + 3 + 1 + 2 = 11 characters, and the 14-byte name brings the line to 25, the
// RowPrefixSize and RowSize the header declares.
QString PresetListDialog::RowText(int row) const {
    if (row < 0 || row >= RowCount()) return {};
    return KeyIndent + numberText(row) + "=" + NameIndent +
           TextCodec::AnsiToWide(names_[std::size_t(row)]);
}

// Every row, the last one included, ends with CR LF, so 30 rows give 30 line ends.
QString PresetListDialog::ListText() const {
    QString text;
    for (int r = 0; r < RowCount(); ++r)
        text += RowText(r) + "\r\n";
    return text;
}

std::string PresetListDialog::NameBytes(int row) const {
    return row >= 0 && row < RowCount() ? names_[std::size_t(row)] : std::string();
}

void PresetListDialog::SetPresetName(int row, std::string_view name) {
    if (row < 0 || row >= RowCount()) return;
    // Only the first 14 bytes are taken. "Rock" becomes "Rock" followed by ten blanks, and a NUL
    // inside the name turns into a blank.
    std::string bytes(name.substr(0, std::min<std::size_t>(name.size(), NameSize)));
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    bytes.resize(NameSize, ' ');
    names_[std::size_t(row)] = bytes;
    showRow(row);
}

// gridRow 1 reads names_[0]. A grid row of 0 or past the end gives an empty name, through
// NameBytes.
QString PresetListDialog::nameText(int gridRow) const {
    return TextCodec::AnsiToWide(NameBytes(gridRow - 1));
}

// The key cell holds no "="; only RowText joins number and name with it.
void PresetListDialog::showRow(int row) {
    vledPresetName->item(row, 0)->setText(KeyIndent + numberText(row));
    vledPresetName->item(row, 1)->setText(NameIndent +
                                          TextCodec::AnsiToWide(names_[std::size_t(row)]));
}

void PresetListDialog::bnCancelClick() {
    reject();
}

void PresetListDialog::reject() {
    vledPresetName->setFocus();
    QDialog::reject();
}

// The captions are translated on every opening, so a language chosen while the list was closed is
// shown the next time it opens.
void PresetListDialog::FormShow() {
    const QString title = services_.Translate(titleKey_);
    setWindowTitle(title);
    lPresetSelect->setText(title);
    bnCancel->setCaption(services_.Translate("SID_CANCEL"));
    vledPresetName->setHorizontalHeaderLabels(
        {services_.Translate("SID_PST_NUM"), services_.Translate("SID_NAME")});
}

void PresetListDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

void PresetListDialog::hideEvent(QHideEvent* event) {
    // The name dialog stands above its list and goes with it.
    if (fmStoreName && fmStoreName->parentWidget() == this && fmStoreName->isVisible())
        fmStoreName->hide();
    QDialog::hideEvent(event);
}
