#pragma once
#include "device/LostChanges.h"
#include "services/Translator.h"

#include <QString>

// What the link-broken report says about the changes a link ended with. It says only what
// the editor knows: a frame written without its acknowledgement may or may not have been
// applied; a frame never written was not sent. An operation left unfinished goes on the line
// its state tells (see UnfinishedOperation).
namespace LostChangesReport {

// The lines that follow "Link Broken": one for the changes that may have been applied, one
// for those never sent, each naming every change on it (the user is told to check or repeat
// them, so none is left out) and telling what to do after reconnecting, worded for one change
// or for several. The report names by the change each frame carries (FrameChange), never by
// its bytes: the frames of one change and its unfinished operation are one name, under "not
// sent" when none of its frames that can change the processor left (and its operation says
// none of it was applied), else under "not confirmed". The unfinished operations come first
// on their line, then the other changes. A setting changed more than once is named once, on
// the line of its latest change. Frames that change nothing (polls, level requests, reads)
// are left out; empty when nothing remains.
QString text(const LostChanges& lost, const Translator& texts);

} // namespace LostChangesReport
