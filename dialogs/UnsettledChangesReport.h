#pragma once
#include "device/UnsettledChanges.h"
#include "services/Translator.h"

#include <QString>

// What the link-end report says about the changes a link ended with, its unsettled changes. It
// says only what the editor knows: a frame written without its acknowledgement may or may not
// have been applied; a frame never written was not sent; an unfinished operation goes on the
// line of its outcome (see UnfinishedOperation).
namespace UnsettledChangesReport {

// The lines that follow "Link Broken", one per outcome that has changes: not confirmed, not
// sent, a unit download that emptied the stored presets, a unit upload that wrote no file, and
// what the processor has that the screen may not show yet; each names every change of its
// outcome (the user is told to check or repeat them, so none is left out) and tells what to do,
// worded for one change or for several. The report names by the change each frame carries
// (FrameChange), never by its bytes: the frames of one change and its unfinished operation are
// one entry, not confirmed when a frame of it that changes the processor left (or its operation
// says so), else not sent, unless its operation knows more. The unfinished operations come
// first on their line, then the other changes. A setting changed more than once (the same
// name) is named once, on the line of its latest change. Frames that change nothing (polls,
// level requests, reads) are left out; empty when nothing remains.
QString text(const UnsettledChanges& unsettled, const Translator& texts);

} // namespace UnsettledChangesReport
