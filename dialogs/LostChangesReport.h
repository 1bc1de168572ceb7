#pragma once
#include "device/UnansweredFrame.h"
#include "services/Translator.h"

#include <QString>

#include <vector>

// What the link-broken report says about the changes a link ended with. It says only what
// the editor knows: a frame written without its acknowledgement may or may not have been
// applied; a frame never written was not sent.
namespace LostChangesReport {

constexpr int NamesShown = 3; // names on a line before "and N more"

// The lines that follow "Link Broken": one for the changes written without their
// acknowledgement, one for those never written, each naming a change once. Frames that
// change nothing (polls, level requests, reads) are left out; empty when no change remains.
QString text(const std::vector<UnansweredFrame>& frames, const Translator& texts);

} // namespace LostChangesReport
