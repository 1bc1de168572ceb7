#pragma once
#include "dialogs/DialogShell.h"
#include "services/EditorServices.h"

#include <QString>

#include <cstdint>

class LUnitControl;

// The link selection dialog: ties channels of one side into link groups.
//
// Each side (InA, InB; Out1..Out6) has a triangular grid: one row per channel, and in the
// row of channel m one button per channel of the side up to m. The buttons of a row form a
// radio group; the one down names the row's leader (the diagonal: m leads itself). A
// button's tag is its column within the side. Set writes the grid's masks to the model and
// the processor; Exit, Escape and the title bar's close show the model's masks again, and so
// does every opening: a choice left without Set is never sent by a later one.
class TfmLinkSel : public DialogShell {
    Q_OBJECT
public:
    explicit TfmLinkSel(LUnitControl& model, EditorServices& services, QWidget* parent = nullptr);

    int Modified = 0; // 1 once a selection changed since the dialog was shown

    BitmapButton* bnSet;
    BitmapButton* bnExit;

    // Captions the dialog, shows the model's masks and clears Modified.
    void FormShow() override;
    // Shows the group mask describes for the leader channel (0..7): every row of the side
    // from the leader's own whose bit is set gets its button in the leader's column pressed,
    // and its row handler runs. Clear bits touch nothing.
    void ShowLinkMask(int channel, std::uint16_t mask);
    // Writes the grid's masks: copies each leader into its newly joined members, stores and
    // sends every changed mask, reloads when anything changed, then closes.
    void bnSetClick();
    // Shows the model's masks again when a selection changed, then closes; writes nothing.
    void bnExitClick();
    // The title bar's close: as Exit.
    void reject() override;

    // "rzb" + the row's member + "LinkIn"/"LinkOut" + the column's leader, e.g. rzb3LinkOut1
    // (Out3 following Out1); empty when the channels are not a row and column of one side.
    static QString linkButtonName(int member, int leader);
    BitmapButton* linkButton(int member, int leader) const;

private:
    // Every row back on its own channel, then the model's masks on top: the grid the model
    // describes, whatever it showed before.
    void showModelMasks();
    void copyIntoNewMember(int leader, int member);
    // The handler of every button of the rows past the first: a row that follows an earlier
    // channel takes its own column away from later rows (sending rows that had chosen it
    // back to themselves); a row that leads itself gives its column back.
    void rowClick(int member, BitmapButton* sender);

private:
    LUnitControl& model_;
    EditorServices& services_;
};

extern TfmLinkSel* fmLinkSel;
