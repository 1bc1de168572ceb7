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
// or for several. The unfinished operations come first on their line, then the frames'
// changes. Each name is told once: a setting changed more than once goes on the line of its
// latest change ("not sent" when that never left, else "not confirmed"), and an operation
// whose name a frame already tells is left to the frame (its state is the better known).
// Frames that change nothing (polls, level requests, reads) are left out; empty when nothing
// remains.
QString text(const LostChanges& lost, const Translator& texts);

} // namespace LostChangesReport
