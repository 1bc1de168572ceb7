#pragma once
#include "services/Translator.h"

#include <cstdint>

// What the editor windows (EQ, compressor, gate, delay, matrix, link selection, channel copy)
// use of the main window: the language, the link groups and the views that follow them, the
// compressor and gate setters, channel copy and the full reload. The main window implements
// it and hands it to every editor window it builds; a window cannot be built without it.
class EditorServices : public Translator {
public:
    virtual bool IsOnline() const = 0;

    // ---- link groups and the views that follow them ----
    virtual int GetLinkGroup(int ch) const = 0;
    // Mark the editors of ch's link group (ch's own included) for reloading on activation.
    virtual void MarkLinkedPeqIn(std::uint8_t ch) = 0;
    virtual void MarkLinkedPeqOut(std::uint8_t ch) = 0;
    virtual void MarkLinkedComp(std::uint8_t ch) = 0;
    virtual void MarkLinkedGate(std::uint8_t ch) = 0;
    // Change one field of a compressor (p: a CompParam) or gate (p: a GateParam) record, then
    // store and send it.
    virtual void SetCompParam(int ch, int p, int v) = 0;
    virtual void SetGateParam(int ch, int p, int v) = 0;
    virtual void CopyChannel(int src, int dst, bool refresh) = 0;
    virtual void SetLinkMask(int ch, int mask) = 0;
    virtual void ReloadParameters() = 0;
    virtual void RedrawDiagram() = 0;
};
