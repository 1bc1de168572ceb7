/*
 * Builds the link dialog's two triangular button grids, fills them from the model's masks, and
 * writes the user's choice back. showModelMasks resets every row to its own channel and then
 * applies each channel's mask through ShowLinkMask; both drive rowClick, which stops later rows
 * from following a column whose channel follows another. Modified is shared state: rowClick sets
 * it on every call, FormShow clears it after loading, and reject reloads the model's masks only
 * when it is set. bnSetClick reads the pressed button of each row, lets LinkSelection::plan work
 * out the writes and copies, and carries them out in that order.
 */
#include "editors/dynamics/TfmLinkSel.h"
#include "device/ChannelLayout.h"

#include "device/LUnitControl.h"
#include "editors/dynamics/LinkSelection.h"
#include "platform/BitmapButton.h"
#include "platform/WidgetColours.h"

#include <QFrame>
#include <QLabel>

TfmLinkSel* fmLinkSel = nullptr;

namespace {

constexpr int FormWidth = 657;   // px, client area
constexpr int FormHeight = 297;  // px
constexpr int ButtonWidth = 57;  // px, grid buttons
constexpr int ButtonHeight = 23; // px
constexpr int ColumnPitch = 75;  // px between grid columns
constexpr int RowPitch = 28;     // px between grid rows
constexpr int LabelHeight = 18;  // px, column labels
constexpr int GridTop = 12;      // px
constexpr int RowsTop = 30;      // px, first row below the column labels
constexpr int RowGroupIndex = 1; // the buttons of a row form one radio group

constexpr ControlCaption Captions[] = {{"bnSet", "SID_SET"}, {"bnExit", "SID_EXIT"}};

// The two grids, one row per channel of the side.
struct Side {
    const char* grid;    // the grid's box; row boxes are named grid + member
    const char* kind;    // "LinkIn" / "LinkOut"
    const char* label;   // column labels: label + leader
    const char* caption; // channel names: caption + member
    char firstId;        // the first channel's letter or digit
    int firstChannel;
    int count;
    int left; // px, the grid's place in the dialog
};
// The In side covers channels 0 and 1 (ids A, B), and Out covers 2 to 7 (ids 1 to 6). The Out grid
// is 6 × 75 = 450 px wide, placed at x 190, so it ends at 640, inside the 657 px form.
constexpr Side Sides[] = {
    {"rzgLinkSelIn", "LinkIn", "lbLinkSelIn", "In", 'A', 0, 2, 10},
    {"rzgLinkSelOut", "LinkOut", "lbLinkSelOut", "Out", '1', 2, 6, 190},
};

// A linear search over both sides; any channel outside 0..7 gets nullptr.
const Side* sideOf(int ch) {
    for (const Side& s : Sides)
        if (ch >= s.firstChannel && ch < s.firstChannel + s.count) return &s;
    return nullptr;
}

// Offsets the side's first id by the channel's place in the side: channel 4 on Out gives '1' + 2 =
// '3'.
QChar idOf(const Side& s, int ch) {
    return QChar(s.firstId + (ch - s.firstChannel));
}

} // namespace

TfmLinkSel::TfmLinkSel(LUnitControl& model, EditorServices& services, QWidget* parent)
    : DialogShell("fmLinkSel", QSize(FormWidth, FormHeight), "SID_LINK_TITLE", Captions, services,
                  parent),
      model_(model), services_(services) {
    // Counts the vertical bars across both grids, so they are named Shape1 to Shape8.
    int shape = 0;
    for (const Side& s : Sides) {
        auto* grid = new QWidget(this);
        grid->setObjectName(s.grid);
        grid->setGeometry(s.left, GridTop, s.count * ColumnPitch, RowsTop + s.count * RowPitch);
        for (int col = 0; col < s.count; ++col) {
            const QString id = idOf(s, s.firstChannel + col);
            auto* label = new QLabel(QString::fromLatin1(s.caption) + id, grid);
            label->setObjectName(QString::fromLatin1(s.label) + id);
            label->setAlignment(Qt::AlignCenter);
            label->setGeometry(col * ColumnPitch, 0, ButtonWidth, LabelHeight);
            auto* bar = new QFrame(grid);
            bar->setObjectName(QString("Shape%1").arg(++shape));
            bar->setFrameShape(QFrame::VLine);
            WidgetColours::setText(*bar, Qt::black); // the line, not the dialog's white texts
            // Centres the line under the label at 57 / 2 = 28 px, running from the label's bottom
            // (18) down to the first row (30).
            bar->setGeometry(col * ColumnPitch + ButtonWidth / 2, LabelHeight, 2,
                             RowsTop - LabelHeight);
        }
        for (int row = 0; row < s.count; ++row) {
            const int member = s.firstChannel + row;
            auto* box = new QWidget(grid);
            box->setObjectName(QString::fromLatin1(s.grid) + idOf(s, member));
            box->setGeometry(0, RowsTop + row * RowPitch, s.count * ColumnPitch, ButtonHeight);
            // Keeps the grid triangular: row m gets one button per side channel up to m, so the In
            // B row has two and the Out6 row has six.
            for (int col = 0; col <= row; ++col) {
                auto* b = new BitmapButton(QString::fromLatin1(s.caption) + idOf(s, member), box);
                b->setObjectName(linkButtonName(member, s.firstChannel + col));
                b->setGeometry(col * ColumnPitch, 0, ButtonWidth, ButtonHeight);
                // rowClick compares this tag with the row's own column to tell whether the
                // diagonal was pressed.
                b->setTag(col);
                b->setGroupIndex(RowGroupIndex);
                // Every row starts out leading itself.
                b->setDown(col == row);
                // The first row of a side has only its own button, so it gets no handler. That
                // column is therefore never disabled by rowClick.
                if (row > 0)
                    connect(b, &BitmapButton::clicked, this,
                            [this, member, b] { rowClick(member, b); });
            }
        }
    }
    // Places the two 160 px buttons around the middle (657 / 2 = 328): Set spans 148..308 and Exit
    // spans 348..508, 46 px above the bottom.
    bnSet = addButton("bnSet", QRect(FormWidth / 2 - 180, FormHeight - 46, 160, 36),
                      &TfmLinkSel::bnSetClick);
    bnExit = addButton("bnExit", QRect(FormWidth / 2 + 20, FormHeight - 46, 160, 36),
                       &TfmLinkSel::bnExitClick);
}

// For example, member 1 and leader 0 give "rzbBLinkInA"; member 0 and leader 1 give an empty name.
QString TfmLinkSel::linkButtonName(int member, int leader) {
    const Side* s = sideOf(member);
    if (!s || sideOf(leader) != s || leader > member) return {};
    return QString("rzb") + idOf(*s, member) + QString::fromLatin1(s->kind) + idOf(*s, leader);
}

BitmapButton* TfmLinkSel::linkButton(int member, int leader) const {
    const QString name = linkButtonName(member, leader);
    // findChild searches recursively by default, which it must, since the buttons sit in row boxes
    // inside the grid boxes.
    return name.isEmpty() ? nullptr : findChild<BitmapButton*>(name);
}

void TfmLinkSel::FormShow() {
    DialogShell::FormShow();
    showModelMasks();
    // Cleared last, because showModelMasks goes through rowClick, which sets Modified.
    Modified = 0;
}

void TfmLinkSel::showModelMasks() {
    for (const Side& s : Sides) {
        for (int member = s.firstChannel; member < s.firstChannel + s.count; ++member) {
            BitmapButton* own = linkButton(member, member);
            if (!own) return;
            // Pressing the diagonal and running rowClick with it gives the row's column back to
            // every later row.
            own->setDown(true);
            if (member != s.firstChannel) rowClick(member, own);
        }
    }
    // Each channel's mask is then applied as a leader, on top of the reset rows.
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        ShowLinkMask(ch, model_.GetLinkMask(ch));
}

void TfmLinkSel::rowClick(int member, BitmapButton* sender) {
    // This is set even when rowClick is called from showModelMasks or ShowLinkMask, not only by a
    // user click.
    Modified = 1;
    const Side* s = sideOf(member);
    if (!s || !sender) return;
    const int last = s->firstChannel + s->count - 1;
    // For example, Out3 is channel 4 and its diagonal button has tag 4 − 2 = 2.
    const bool leadsItself = sender->tag() == member - s->firstChannel;
    for (int r = member + 1; r <= last; ++r) {
        BitmapButton* b = linkButton(r, member);
        if (!b) return;
        b->setEnabled(leadsItself);
        // A later row that had chosen this now-following channel is sent back to itself, and the
        // recursive call gives that row's own column back in turn.
        if (leadsItself || !b->isDown()) continue;
        BitmapButton* own = linkButton(r, r);
        if (!own) return;
        own->setDown(true);
        rowClick(r, own);
    }
}

void TfmLinkSel::ShowLinkMask(int channel, std::uint16_t mask) {
    const Side* s = sideOf(channel);
    if (!s) return;
    // Bit j is the side position j. Scanning starts at the leader's own position, so bits for
    // earlier rows are ignored.
    for (int j = channel - s->firstChannel; j < s->count; ++j) {
        if (!(mask & (1u << j))) continue;
        const int member = s->firstChannel + j;
        BitmapButton* b = linkButton(member, channel);
        if (!b) return;
        b->setDown(true);
        if (member != s->firstChannel) rowClick(member, b); // the first row has no handler
    }
}

// Runs after every new mask is in place. Online the processor copies the leader into the
// joining channel, or into its group, which is now the leader's own. Offline the model copies
// into the joining channel alone, so that only the regrouped channels change there too.
void TfmLinkSel::copyIntoNewMember(int leader, int member) {
    if (services_.IsOnline())
        services_.CopyChannel(leader, member, false);
    else
        model_.CopyChannel(leader, member);
}

void TfmLinkSel::bnSetClick() {
    LinkSelection::RowLeaders rows;
    rows.fill(LinkSelection::NoLeader);
    // Covers all eight channels of both sides. A row with no button down keeps NoLeader, which
    // masksFromRows ignores.
    for (int member = 0; member < ChannelLayout::Channels; ++member) {
        for (int leader = sideOf(member)->firstChannel; leader <= member; ++leader) {
            BitmapButton* b = linkButton(member, leader);
            if (!b) return;
            if (b->isDown()) rows[std::size_t(member)] = leader;
        }
    }
    LinkGroups::LinkMasks current{};
    for (int ch = 0; ch < ChannelLayout::Channels; ++ch)
        current[std::size_t(ch)] = model_.GetLinkMask(ch);
    // Compares against the model's current masks, so only the masks that actually differ are sent.
    const LinkSelection::Plan plan = LinkSelection::plan(current, rows);
    for (const LinkSelection::Step& step : plan.steps) {
        if (step.kind == LinkSelection::Step::Copy)
            copyIntoNewMember(step.leader, step.value);
        else
            services_.SetLinkMask(step.leader, step.value);
    }
    // Reloads once at the end, only when something was copied or written.
    if (plan.changed) services_.ReloadParameters();
    accept();
}

void TfmLinkSel::bnExitClick() {
    reject();
}

void TfmLinkSel::reject() {
    // Exit and Escape both end here, so the grid is put back only after a change.
    if (Modified == 1) showModelMasks();
    DialogShell::reject();
}
